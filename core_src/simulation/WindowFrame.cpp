/*
 * Helpers for tool windows: showing a window as a dialog over its owner, limiting a text box,
 * listing library files, marking console output and finding a configured program. They keep no
 * state between calls, but beginQuasiModal and endQuasiModal work as a pair, as the first disables
 * the owner and the second enables it.
 */
#include "simulation/WindowFrame.h"

#include "foundation/utils.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWidget>

namespace WindowFrame {

QFrame* sunkenLine(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

void beginQuasiModal(QWidget* window)
{
    if (QWidget* owner = window->parentWidget()) {
        const QRect frame = window->frameGeometry();
        // With the owner's centre at (500, 400) and a frame of 300 by 200, the window moves to
        // (350, 300).
        window->move(owner->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
        owner->setEnabled(false);
    }
    // Must come after disabling the owner, which disables its child widgets too.
    window->setEnabled(true);
}

void endQuasiModal(QWidget* window)
{
    if (QWidget* owner = window->parentWidget())
        owner->setEnabled(true);
}

void limitLength(QPlainTextEdit* box, int maxLength)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        const QString text = box->toPlainText();
        if (text.size() <= maxLength)
            return;
        // Without the block, setPlainText would call this handler again.
        const QSignalBlocker block(box);
        box->setPlainText(text.left(maxLength));
        box->moveCursor(QTextCursor::End);
    });
}

QString lastPathPiece(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // A path that ends with a separator gives an empty piece.
    return path.split(separators).last();
}

QStringList libraryFiles(const QString& dir, const QStringList& patterns, bool parent)
{
    QStringList out;
    if (dir.isEmpty())
        return out;
    const QDir folder(dir);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QFileInfo& info : folder.entryInfoList(patterns, QDir::Files, order))
        out << info.absoluteFilePath();
    QDir up(folder.absolutePath());
    if (!parent || !up.cdUp())
        return out;
    for (const QFileInfo& info : up.entryInfoList(patterns, QDir::Files, order)) {
        // The complete suffix starts after the first dot: "cells.techmap.v" gives "techmap.v" and
        // is left out, while "techmap.v" gives "v" and stays.
        const QString suffix = info.completeSuffix();
        if (!suffix.contains(QLatin1String("techmap.")) && !suffix.contains(QLatin1String("extract.")))
            out << info.absoluteFilePath();
    }
    return out;
}

QString prefixedLines(QByteArray chunk, const QString& prefix)
{
    if (chunk.endsWith('\n'))
        chunk.chop(1);
    // With the prefix "> ", "a\r\nb\n" becomes "> a" and "> b"; an empty chunk still gives one
    // line holding the prefix.
    QStringList lines = QString::fromUtf8(chunk).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line.prepend(prefix);
    }
    return lines.join(QLatin1Char('\n'));
}

QString evaluatedProgram(ProgramData* data, const QString& configured)
{
    // Only a leading "$" marks an expression; without program data the text is returned unchanged.
    if (configured.startsWith(QLatin1Char('$')) && data)
        return data->expressions().evaluateConfigString(configured);
    return configured;
}

QString foundProgram(ProgramData* data, const QString& configured)
{
    const QString program = evaluatedProgram(data, configured);
    if (program.isEmpty())
        return QString();
    const QString base = data ? data->getProgramConfigDirPath() : QString();
    return checkExecPath(program, absolutePath(program, base), QString());
}

} // namespace WindowFrame
