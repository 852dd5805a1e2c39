#pragma once

#include <QComboBox>
#include <QString>

// The editable box in which a tree row chooses a chip cell: only a text
// that is one of its items is kept; anything else (and, on leaving, the
// first item) falls back to the item chosen last. The mouse wheel changes
// the item only under the wheel focus policy; otherwise it scrolls the
// parent.
class CellComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CellComboBox(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    QString lastText;

public slots:
    void slotCurrentIndexChanged(int id);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
