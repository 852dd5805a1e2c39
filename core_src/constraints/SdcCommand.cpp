/*
 * Maps the command enumeration to its Tcl words and back through one list, in which a word's
 * position is the enumerator's number, so the two orders must stay in step. An unknown word gives
 * index -1, which sdcCommandAt turns into None.
 */
#include "constraints/SdcCommand.h"

#include <QStringList>

namespace {

const QStringList& words()
{
    static const QStringList list = {
        QStringLiteral("create_clock"),          QStringLiteral("create_generated_clock"),
        QStringLiteral("set_false_path"),        QStringLiteral("set_multicycle_path"),
        QStringLiteral("set_max_delay"),         QStringLiteral("set_min_delay"),
        QStringLiteral("set_input_delay"),       QStringLiteral("set_output_delay"),
        QStringLiteral("set_clock_latency"),     QStringLiteral("set_input_transition"),
        QStringLiteral("set_clock_uncertainty"), QStringLiteral("set_clock_transition"),
    };
    return list;
}

} // namespace

QString sdcCommandWord(SdcCommand command)
{
    // None is 12, one past the list, and so gives the null string.
    const int index = sdcIndex(command);
    return index >= 0 && index < sdcCommandCount ? words().at(index) : QString();
}

SdcCommand sdcCommandFromWord(const QString& word)
{
    return sdcCommandAt(words().indexOf(word));
}
