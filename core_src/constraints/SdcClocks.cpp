/*
 * Extracts clock names and object names from Tcl words and finds the clock a generated clock
 * derives from. SdcClock::of() takes a record that was read, ofWords() takes the raw words of a
 * line, and both name a clock without -name after its first object. sdcSourceClock() then searches
 * the resulting list by name and by object. Names are compared without their braces or quotes.
 * Nothing is evaluated: words that need substitution give no names.
 */
#include "constraints/SdcClocks.h"

#include "constraints/ClockRecord.h"
#include "constraints/SdcNumber.h"
#include "constraints/SdcScanner.h"

#include <QRegularExpression>

namespace {

bool wrapped(const QString& word, QChar open, QChar close)
{
    // The length check keeps a lone quote from counting as both its opening and its closing mark.
    return word.size() >= 2 && word.startsWith(open) && word.endsWith(close);
}

// A name as one Tcl word that means exactly it: braced when it holds a
// character Tcl would read otherwise, escaped when braces cannot hold it.
QString literalWord(const QString& name)
{
    static const QString special = QStringLiteral(" \t;$[]{}\"\\#");
    bool plain = true;
    for (const QChar c : name)
        plain = plain && !special.contains(c);
    if (plain)
        return name;
    // "bus[0]" becomes "{bus[0]}", while "a{b" is escaped to "a\{b".
    if (!name.contains(QLatin1Char('{')) && !name.contains(QLatin1Char('}')) && !name.contains(QLatin1Char('\\')))
        return QLatin1Char('{') + name + QLatin1Char('}');
    QString out;
    for (const QChar c : name) {
        if (special.contains(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

// The items of one pattern word: a braced list item by item, a plain or
// quoted word as itself; nothing for a word with substitutions.
QStringList items(const QString& word)
{
    // Braces stop substitution, so "{bus[0] b}" gives "bus[0]" and "b", whereas an unbraced
    // "bus[0]" gives nothing below.
    if (wrapped(word, QLatin1Char('{'), QLatin1Char('}')))
        return word.mid(1, word.size() - 2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString value = sdcWordValue(word);
    if (value.isEmpty() || value.contains(QLatin1Char('$')) || value.contains(QLatin1Char('[')))
        return {};
    return {value};
}

} // namespace

// Strips one outer pair of braces or quotes; backslashes inside stay.
QString sdcWordValue(const QString& word)
{
    if (wrapped(word, QLatin1Char('{'), QLatin1Char('}')) || wrapped(word, QLatin1Char('"'), QLatin1Char('"')))
        return word.mid(1, word.size() - 2);
    return word;
}

QStringList sdcObjectNames(const QString& word, bool* clockQuery)
{
    // Cleared before any return, so the caller never sees a stale answer.
    if (clockQuery)
        *clockQuery = false;
    if (!wrapped(word, QLatin1Char('['), QLatin1Char(']')))
        return items(word);
    const QStringList words = SdcScanner::split(word.mid(1, word.size() - 2));
    if (words.isEmpty() || !words.first().startsWith(QLatin1String("get_")))
        return {};
    if (clockQuery)
        *clockQuery = words.first() == QLatin1String("get_clocks");
    QStringList names;
    // Starts after the query word: "[get_ports -filter x {a b}]" skips "x" and gives "a" and "b".
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (w.startsWith(QLatin1Char('-'))) {
            // Options with a value: the value is no object.
            if (w == QLatin1String("-filter") || w == QLatin1String("-of_objects"))
                ++i;
            continue;
        }
        names += items(w);
    }
    return names;
}

SdcClock SdcClock::of(const ClockRecord& record)
{
    SdcClock clock;
    clock.objects = sdcObjectNames(record.targets);
    // The object name is made a literal word again, so that sdcWordValue() gives back "bus[0]"
    // from "{bus[0]}" when clocks are compared. With neither name nor objects the name stays
    // empty.
    clock.name = !record.name.isEmpty() ? record.name
                                        : clock.objects.isEmpty() ? QString() : literalWord(clock.objects.first());
    clock.rise = record.rise;
    clock.fall = record.fall;
    clock.period = record.period;
    clock.known = true;
    return clock;
}

SdcClock SdcClock::ofWords(const QStringList& words)
{
    SdcClock clock;
    QString name;
    QString targets;
    // Index 0 is the command word.
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (w == QLatin1String("-name")) {
            name = words.value(++i);
        } else if (w == QLatin1String("-period") || w == QLatin1String("-waveform") || w == QLatin1String("-comment")) {
            // Skips the option's value so that it is not taken for the target, which is the first
            // plain word left. The period and waveform are not stored, and `known` is not set
            // here.
            ++i;
        } else if (!w.startsWith(QLatin1Char('-')) && targets.isEmpty()) {
            targets = w;
        }
    }
    clock.objects = sdcObjectNames(targets);
    clock.name = !name.isEmpty() ? name : clock.objects.isEmpty() ? QString() : literalWord(clock.objects.first());
    return clock;
}

// Returns an index into `clocks`, or -1. The master clock is tried first, and one that matches
// nothing falls through to the source. Just the first name of either word counts, and the earliest
// matching clock wins.
int sdcSourceClock(const QVector<SdcClock>& clocks, const QString& source, const QString& masterClock)
{
    auto named = [&clocks](const QString& value) {
        for (int i = 0; i < clocks.size(); ++i) {
            // An empty name never matches, not even a clock without a name.
            if (!value.isEmpty() && sdcWordValue(clocks.at(i).name) == value)
                return i;
        }
        return -1;
    };
    if (!masterClock.isEmpty()) {
        const QStringList names = sdcObjectNames(masterClock);
        const int found = named(names.value(0));
        if (found >= 0)
            return found;
    }
    bool clockQuery = false;
    const QStringList names = sdcObjectNames(source, &clockQuery);
    if (names.isEmpty())
        return -1;
    // A plain word may name a clock or an object; a clock query names clocks.
    const bool plain = !source.startsWith(QLatin1Char('['));
    if (plain || clockQuery) {
        const int found = named(names.first());
        // A clock query ends here even with -1, because its name must not be matched against
        // objects. A plain word goes on to the object search, where a query such as [get_ports
        // clk] starts directly.
        if (found >= 0 || clockQuery)
            return found;
    }
    for (int i = 0; i < clocks.size(); ++i) {
        if (clocks.at(i).objects.contains(names.first()))
            return i;
    }
    return -1;
}
