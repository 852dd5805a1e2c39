/*
 * Sends file dialogs and URL opening either to an installed answerer or to Qt. Each public call
 * tests hasAnswerer first, then packs its arguments into a DialogRequest and unpacks the matching
 * field of the answer, or calls the Qt function directly. The answerer is a single function shared
 * by the whole process.
 */
#include "ui/DialogSeam.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace {
// A function-local static is constructed on first use, so it is ready even when called during the
// initialisation of other globals.
DialogSeam::Answerer& currentAnswerer()
{
    static DialogSeam::Answerer answerer;
    return answerer;
}

DialogRequest fileRequest(DialogRequest::Kind kind, const QString& caption,
                          const QString& dir, const QString& filter)
{
    DialogRequest r;
    r.kind = kind;
    r.title = caption;
    r.directory = dir;
    // The name filter travels in the details field.
    r.details = filter;
    return r;
}

QString firstOrEmpty(const QStringList& list)
{
    // An empty list stands for a cancelled dialog and becomes an empty string, as QFileDialog
    // itself returns.
    return list.isEmpty() ? QString() : list.first();
}
}

DialogSeam::Answerer DialogSeam::setAnswerer(Answerer answerer)
{
    // Copied before the overwrite, so a caller can put the previous answerer back later.
    Answerer previous = currentAnswerer();
    currentAnswerer() = std::move(answerer);
    return previous;
}

bool DialogSeam::hasAnswerer()
{
    return static_cast<bool>(currentAnswerer());
}

DialogAnswer DialogSeam::ask(const DialogRequest& request)
{
    // Calling an empty std::function throws std::bad_function_call, hence the need to test
    // hasAnswerer first.
    return currentAnswerer()(request);
}

QString DialogSeam::getOpenFileName(QWidget* parent, const QString& caption,
                                    const QString& dir, const QString& filter)
{
    // The parent is not part of the request, and paths after the first are dropped.
    if (hasAnswerer())
        return firstOrEmpty(ask(fileRequest(DialogRequest::OpenFileName, caption, dir, filter)).paths);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList DialogSeam::getOpenFileNames(QWidget* parent, const QString& caption,
                                         const QString& dir, const QString& filter)
{
    if (hasAnswerer())
        return ask(fileRequest(DialogRequest::OpenFileNames, caption, dir, filter)).paths;
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString DialogSeam::getSaveFileName(QWidget* parent, const QString& caption,
                                    const QString& dir, const QString& filter)
{
    if (hasAnswerer())
        return firstOrEmpty(ask(fileRequest(DialogRequest::SaveFileName, caption, dir, filter)).paths);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DialogSeam::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    if (hasAnswerer())
        return firstOrEmpty(ask(fileRequest(DialogRequest::ExistingDirectory, caption, dir, QString())).paths);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

// With an answerer the result is its handled field, which is true unless the answerer clears it.
bool DialogSeam::openUrl(const QUrl& url)
{
    if (hasAnswerer()) {
        DialogRequest r;
        r.kind = DialogRequest::OpenUrl;
        r.url = url;
        return ask(r).handled;
    }
    return QDesktopServices::openUrl(url);
}
