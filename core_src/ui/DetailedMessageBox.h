#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextEdit;

// Modal dialog with an icon, a (rich) text, a detailed text that the details
// button shows and hides, and one to three standard buttons:
//   button0                    Ok (default)                exec(): 1 Ok, 0 otherwise
//   button0, button1           Yes (default), No           exec(): 1 Yes, 0 No or closed
//   button0, button1, button2  Yes (default), No, Cancel   exec(): 1 Yes, 0 No or closed, 2 Cancel
// exec() goes through DialogSeam when an answerer is installed.
class DetailedMessageBox : public QDialog
{
    Q_OBJECT
public:
    DetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                       const QString& text, const QString& detailedDesc,
                       const QString& button0, const QString& buttonDetails);
    DetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                       const QString& text, const QString& detailedDesc,
                       const QString& button0, const QString& button1, const QString& buttonDetails);
    DetailedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                       const QString& text, const QString& detailedDesc,
                       const QString& button0, const QString& button1, const QString& button2,
                       const QString& buttonDetails);

    int exec() override;
    // What closing the box without a button (Escape, the window's close
    // button) returns instead of 0.
    void setCloseResult(int result) { _closeResult = result; }

public slots:
    void reject() override;

private:
    QPixmap pixmapIcon(QMessageBox::Icon icon);
    void setupDialog(QMessageBox::Icon icon, const QString& header, const QString& text,
                     const QString& detailedDesc, const QString& buttonDetails);
    // Ok, Yes/No or Yes/No/Cancel for one, two or three labels.
    void setupButtons(const QStringList& labels);
    void setupLayout();

    QLabel* _iconLabel = nullptr;
    QLabel* _textLabel = nullptr;
    QTextEdit* _detailedText = nullptr;
    QPushButton* _showDetailsButton = nullptr;
    QDialogButtonBox* _buttonBox = nullptr;

    QMessageBox::Icon _icon = QMessageBox::NoIcon;
    QStringList _buttonLabels;
    int _closeResult = 0;
};
