#pragma once

#include <QComboBox>
#include <QStringList>

class CheckableComboBoxCompleter;
class QStandardItem;
class QStandardItemModel;

// An editable combo box whose entries are check boxes and whose text lists
// the chosen entries (separated by commas, spaces or semicolons). Typing
// completes the last word against the entries not chosen yet.
class CheckableComboBoxWithCompleter : public QComboBox
{
    Q_OBJECT

public:
    explicit CheckableComboBoxWithCompleter(QWidget* parent = nullptr);

    void addItems(const QStringList& items);
    // Empties the entries and the completer.
    void clearAll();
    // Checks exactly the entries the words of `text` name and shows `text`.
    void setValue(const QString& text);
    QStringList getChecked() const;
    // Rewrites the text from the checked entries.
    void updateValue();

    // The words of a text: split at commas, spaces and semicolons.
    static QStringList words(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slotItemChanged(QStandardItem* item);
    void slotTextChanged(const QString& text);

private:
    void setValueInner(const QString& text);
    void setValueInner(const QStringList& words, const QString& text);
    void chooseCompletion();
    void moveCompletion(int step);

    QStandardItemModel* model = nullptr;
    CheckableComboBoxCompleter* completer = nullptr;
    bool dataUpdating = false;
    bool removeUsed = true;
};
