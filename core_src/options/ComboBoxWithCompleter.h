#pragma once

#include <QComboBox>
#include <QStringList>

class QCompleter;
class QStringListModel;

// An editable combo box whose completer offers the entries containing the
// typed text; typed text never becomes an entry.
class ComboBoxWithCompleter : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBoxWithCompleter(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    void addItems(const QStringList& items);
    void clear();
    QString value() const;

protected:
    QCompleter* completer = nullptr;
    QStringListModel* listModel = nullptr;
    QStringList variants;
};
