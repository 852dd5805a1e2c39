#include "sources/TopModuleSearch.h"

#include "foundation/HdlText.h"
#include "foundation/RegularFile.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QPair>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// The names that stand in a text as whole words ("\bname\b", whose word
// characters are ASCII): a plain name as one of the text's runs of word
// characters, any other as a span between two word boundaries of one of the
// other names' lengths, each looked up by hash.
class WholeWords
{
public:
    explicit WholeWords(const QHash<QString, int>& names)
    {
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            if (!HdlText::isWord(it.key())) {
                otherLengths.insert(it.key().size());
                longest = std::max(longest, int(it.key().size()));
            }
    }

    // The names among `names` that stand in `text` as whole words.
    QSet<QString> find(const QString& text, const QHash<QString, int>& names) const
    {
        QSet<QString> found;
        auto take = [&](int start, int end) {
            const QString span = text.mid(start, end - start);
            if (names.contains(span))
                found.insert(span);
        };
        HdlText::forEachWord(text, take);
        if (!otherLengths.isEmpty())
            HdlText::forEachBoundedSpan(text, otherLengths, longest, take);
        return found;
    }

private:
    QSet<int> otherLengths;
    int longest = 0;
};

// Start and end of every match, in order.
QVector<QPair<int, int>> matches(const QRegularExpression& pattern, const QString& text)
{
    QVector<QPair<int, int>> out;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.capturedStart(), m.capturedEnd()});
    }
    return out;
}

const QPair<int, int>* firstFrom(const QVector<QPair<int, int>>& found, int pos)
{
    const auto it = std::lower_bound(found.cbegin(), found.cend(), pos,
                                     [](const QPair<int, int>& m, int p) { return m.first < p; });
    return it == found.cend() ? nullptr : &*it;
}

} // namespace

QList<HdlConstruction*> findTopModuleCandidates(const QList<HDLFileData*>& files)
{
    QList<HdlConstruction*> candidates;
    for (HDLFileData* record : files)
        for (HdlConstruction* unit : record->modules)
            candidates << unit;
    // A use removes every candidate of the name, so the candidates left are
    // kept by name, with the position of each name's first candidate.
    QHash<QString, int> alive;
    int left = candidates.size();
    for (int i = 0; i < candidates.size(); ++i) {
        const QString& name = candidates.at(i)->name;
        if (!name.isEmpty() && !alive.contains(name))
            alive.insert(name, i);
    }
    QHash<QString, int> count;
    for (HdlConstruction* unit : qAsConst(candidates))
        ++count[unit->name];
    QSet<QString> removed;
    const WholeWords words(alive);
    auto remove = [&](const QString& name) {
        if (removed.contains(name))
            return;
        removed.insert(name);
        alive.remove(name);
        left -= count.value(name);
    };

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
        // Every keyword found in one pass each: a search from a position in
        // the text reads the whole text again, and keywords do not overlap,
        // so the first found at or after a position is the one the search
        // from there would find.
        const QVector<QPair<int, int>> heads = matches(start, text);
        const QVector<QPair<int, int>> tails = matches(finish, text);
        int pos = 0;
        while (true) {
            const QPair<int, int>* head = firstFrom(heads, pos);
            if (!head)
                break;
            const int headerStart = head->first + 6;
            const QPair<int, int>* tail = firstFrom(tails, headerStart);
            const int semicolon = text.indexOf(QLatin1Char(';'), headerStart);
            if (!tail || semicolon < 0)
                break;
            const QString header = text.mid(headerStart, semicolon - headerStart);
            const QString body = semicolon < tail->first ? text.mid(semicolon, tail->first - semicolon) : QString();
            // The module's name: the first candidate left that the header names.
            QString moduleName;
            int first = -1;
            for (const QString& name : words.find(header, alive))
                if (first < 0 || alive.value(name) < first) {
                    first = alive.value(name);
                    moduleName = name;
                }
            // Every other candidate the body names is used and no top.
            for (const QString& name : words.find(body, alive))
                if (name != moduleName)
                    remove(name);
            pos = tail->first + 9;
            if (pos <= head->first)
                pos = head->second;
        }
        if (left < 2)
            break;
    }
    QList<HdlConstruction*> result;
    for (HdlConstruction* unit : qAsConst(candidates))
        if (!removed.contains(unit->name))
            result << unit;
    return result;
}
