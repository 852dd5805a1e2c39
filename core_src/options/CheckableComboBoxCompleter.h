#pragma once

#include <QCompleter>
#include <QStringList>

class QStringListModel;

// The completer of CheckableComboBoxWithCompleter: offers every entry or the
// entries not used yet.
class CheckableComboBoxCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit CheckableComboBoxCompleter(QWidget* parent = nullptr);

    void appendVariants(const QStringList& items);
    void clear();
    void resetListModel(const QStringList& usedVariants);
    // The entry highlighted in the popup; empty without a current completion.
    QString currentText() const;
    const QStringList& allVariants() const { return variants; }

private:
    QStringListModel* listModel = nullptr;
    QStringList variants;
};
