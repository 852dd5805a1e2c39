/*
 * Computes how one option appears on the command line, in the display and in the saved settings.
 * callString decides which pieces exist, and userCallString only regroups its result, so both
 * agree on whether an option is present.
 */
#include "config/ToolOptionCall.h"

#include "config/ToolOption.h"

namespace ToolOptionCall {

bool flagOn(const QString& text)
{
    // Text that is not an integer counts as off: "2" is on, "true" and an empty text are off.
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v != 0;
}

bool hasSwitch(const ToolOption& option)
{
    return !flagOn(option.not_editable) && !flagOn(option.off_on_empty);
}

QStringList callString(const ToolOption& option)
{
    QStringList call;
    const bool withSwitch = hasSwitch(option);
    // With -seed, value 5 and the other flags off, state 1 gives -seed and 5, and state 0 gives
    // nothing.
    if (withSwitch && !flagOn(option.state))
        return call;
    const bool withSignature = !flagOn(option.without_signature);
    if (flagOn(option.off_on_empty)) {
        if (option.value.isEmpty())
            return call;
        if (withSignature)
            call << option.signature;
    }
    if ((withSwitch || flagOn(option.is_static) || flagOn(option.not_editable)) && withSignature)
        call << option.signature;
    // A "single" option is a bare switch and has no value piece.
    if (option.data_type != QLatin1String("single"))
        call << option.value;
    return call;
}

QStringList userCallString(const ToolOption& option)
{
    const QStringList call = callString(option);
    if (call.isEmpty())
        return call;
    // The first piece is never quoted, even when it is the value of an option without signature.
    QStringList shown(call.first());
    const QStringList rest = call.mid(1);
    if (!rest.isEmpty()) {
        const QString joined = rest.join(QLatin1Char(' '));
        if (rest.size() >= 2 || flagOn(option.quotes))
            shown << QStringLiteral("\"%1\"").arg(joined);
        else
            shown << joined;
    }
    return shown;
}

QStringList saveString(const ToolOption& option)
{
    return {option.signature, option.state, QStringLiteral("{%1}").arg(option.value)};
}

} // namespace ToolOptionCall
