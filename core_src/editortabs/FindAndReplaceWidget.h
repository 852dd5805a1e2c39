#pragma once

#include <QWidget>

class ProgramData;
class QLabel;
class QLineEdit;
class QPushButton;

// The find and replace bar of the editor tabs. It searches nothing itself:
// its signals carry the texts and the two switches to the tab widget.
class FindAndReplaceWidget : public QWidget
{
    Q_OBJECT

public:
    FindAndReplaceWidget(ProgramData* data, QWidget* parent);

    // Opens the bar with `str` in the search field; `onlyFind` hides the
    // replace row.
    void showWindow(const QString& str, bool onlyFind);
    void updateLocale();

    bool isShowFlagSet() const { return showFlag; }
    bool isCaseSensitive() const { return flagCaseSensitive; }
    bool isRegExp() const { return flagRegExp; }
    QLineEdit* searchField() const { return leText; }
    QLineEdit* replaceField() const { return leReplaceWith; }

signals:
    void signalFind(QString text, bool caseSensitive, bool regExp);
    void signalFindNext(QString text, bool caseSensitive, bool regExp);
    void signalFindPrev(QString text, bool caseSensitive, bool regExp);
    void signalReplace(QString text, QString replaceWith, bool caseSensitive, bool regExp);
    void signalReplaceAll(QString text, QString replaceWith, bool caseSensitive, bool regExp);
    void signalClosed();

public slots:
    void slotTextChanged(const QString& text);
    void slotFindNext();
    void slotFindPrev();
    void slotReplace();
    void slotReplaceAll();
    void slotCaseSensitive(bool val);
    void slotRegExp(bool val);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool showFlag = false;
    bool flagCaseSensitive = true;
    bool flagRegExp = false;
    ProgramData* programData = nullptr;
    QLabel* lFind = nullptr;
    QLabel* lReplace = nullptr;
    QPushButton* btnCaseSensitive = nullptr;
    QPushButton* btnRegExp = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnFindPrev = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnClose = nullptr;
    QLineEdit* leText = nullptr;
    QLineEdit* leReplaceWith = nullptr;
};
