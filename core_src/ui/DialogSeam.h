#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// Every modal dialog and every hand-over to the desktop (message boxes, file
// dialogs, opening a folder or URL) goes through this seam. Without an
// answerer the real dialogs run; tests install an answerer that records the
// request and returns a scripted answer, so no offscreen test blocks on a
// modal box.
struct DialogRequest {
    enum Kind {
        MessageBox,         // messageBox(): buttons = the custom labels
        DetailedMessageBox, // DetailedMessageBox::exec(): buttons = its labels
        OpenFileName,
        OpenFileNames,
        SaveFileName,
        ExistingDirectory,
        OpenUrl
    };
    Kind kind = MessageBox;
    int icon = 0;           // QMessageBox::Icon for the boxes
    QString title;
    QString text;
    QString details;        // detailed text, or the filter of a file dialog
    QString directory;      // start folder of a file dialog
    QStringList buttons;
    int defaultButton = 0;  // the button Enter presses (message boxes)
    int escapeButton = -1;  // the answer Escape and closing give; -1: none (message boxes)
    QUrl url;
};

struct DialogAnswer {
    int result = 0;         // button position / exec() result
    QStringList paths;      // chosen files or folder; empty = cancelled
    bool handled = true;    // OpenUrl: whether the desktop accepted it
    QString selectedFilter; // save dialogs: the chosen name filter; empty = the first
};

class DialogSeam
{
public:
    using Answerer = std::function<DialogAnswer(const DialogRequest&)>;

    // Installs an answerer (an empty function restores the real dialogs) and
    // returns the previous one.
    static Answerer setAnswerer(Answerer answerer);
    static bool hasAnswerer();
    // Only valid when hasAnswerer().
    static DialogAnswer ask(const DialogRequest& request);

    static QString getOpenFileName(QWidget* parent, const QString& caption,
                                   const QString& dir = QString(), const QString& filter = QString());
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption,
                                        const QString& dir = QString(), const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption,
                                   const QString& dir = QString(), const QString& filter = QString());
    static QString getExistingDirectory(QWidget* parent, const QString& caption,
                                        const QString& dir = QString());
    static bool openUrl(const QUrl& url);
};
