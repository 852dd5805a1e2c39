#include "sources/TopModuleSearch.h"

#include "foundation/RegularFile.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"

#include <QFile>
#include <QRegularExpression>

namespace {
bool namesWord(const QString& text, const QString& name)
{
    if (name.isEmpty())
        return false;
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
    return word.match(text).hasMatch();
}
}

QList<HdlConstruction*> findTopModuleCandidates(const QList<HDLFileData*>& files)
{
    QList<HdlConstruction*> candidates;
    for (HDLFileData* record : files)
        for (HdlConstruction* unit : record->modules)
            candidates << unit;

    // Module keywords are case-sensitive (Verilog), entity keywords are not.
    static const QRegularExpression start(QStringLiteral("\\b(module|(?i:entity))\\b"));
    static const QRegularExpression finish(QStringLiteral("\\b(endmodule|(?i:end\\s+entity))\\b"));
    static const QRegularExpression lineComment(QStringLiteral("//[^\\n]*\\n"));
    for (HDLFileData* record : files) {
        QFile file;
        QString reason;
        if (!openRegularFile(file, record->absoluteFilePath, &reason, QIODevice::Text))
            continue;
        QString text = QString::fromUtf8(file.readAll());
        text.remove(lineComment);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        int pos = 0;
        while (true) {
            const QRegularExpressionMatch head = start.match(text, pos);
            if (!head.hasMatch())
                break;
            const int headerStart = head.capturedStart() + 6;
            const QRegularExpressionMatch tail = finish.match(text, headerStart);
            const int semicolon = text.indexOf(QLatin1Char(';'), headerStart);
            if (!tail.hasMatch() || semicolon < 0)
                break;
            const QString header = text.mid(headerStart, semicolon - headerStart);
            const QString body = semicolon < tail.capturedStart()
                                     ? text.mid(semicolon, tail.capturedStart() - semicolon)
                                     : QString();
            QString moduleName;
            for (HdlConstruction* unit : candidates)
                if (namesWord(header, unit->name)) {
                    moduleName = unit->name;
                    break;
                }
            for (int i = candidates.size() - 1; i >= 0; --i) {
                const QString& name = candidates.at(i)->name;
                if (name != moduleName && namesWord(body, name))
                    candidates.removeAt(i);
            }
            pos = tail.capturedStart() + 9;
            if (pos <= head.capturedStart())
                pos = head.capturedEnd();
        }
        if (candidates.size() < 2)
            break;
    }
    return candidates;
}
