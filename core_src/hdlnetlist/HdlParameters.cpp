// HdlCircuitReader: parameter values of instances, the module copies they
// give, and constants (parameters, VHDL constants, literals) as bits.
#include "hdlnetlist/HdlCircuitReader.h"

#include "foundation/HdlText.h"
#include "hdlnetlist/NetlistModule.h"
#include "hdlnetlist/NetlistValue.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Copies of modules nest no deeper than this, and a circuit makes no more
// of them: a module that instantiates itself with ever new values ends.
constexpr int maxVariantDepth = 64;
// Both limits are tested in variant() before a copy is made; this one counts the entries of
// `variants`, over all modules together.
constexpr int maxVariants = 4096;
// Nor do the copies read more statements in all than this.
constexpr qint64 maxCopiedStatements = qint64(1) << 22;

// Recognises VHDL literal syntax by its characters alone. constantBits() asks this after the
// literal readers have failed, so that such text is refused there and not handed to the integer
// evaluation.
bool isVhdl(const QString& text)
{
    return text.startsWith(QLatin1Char('\'')) || text.contains(QLatin1Char('"'))
           || text.contains(QLatin1String("others"), Qt::CaseInsensitive);
}

// The binary digits (most significant first) of a VHDL character, bit
// string or string literal; false for anything else.
bool vhdlLiteralDigits(const QString& text, QString* digits)
{
    static const QRegularExpression character(QStringLiteral("^'(.)'$"));
    // The base letter is optional and the contents may be empty, so "" matches too and gives no
    // digits.
    static const QRegularExpression bitString(QStringLiteral("^([bBoOxX]?)\"([^\"]*)\"$"));
    // Reduces the VHDL logic values to two: '1' and the weak high 'H' give 1, whatever else stands
    // there (L, X, Z, U, '-') gives 0.
    auto bit = [](QChar c) {
        return c == QLatin1Char('1') || c == QLatin1Char('H') || c == QLatin1Char('h') ? QLatin1Char('1')
                                                                                        : QLatin1Char('0');
    };
    QRegularExpressionMatch m = character.match(text);
    if (m.hasMatch()) {
        *digits = QString(bit(m.captured(1).at(0)));
        return true;
    }
    m = bitString.match(text);
    if (!m.hasMatch())
        return false;
    // A string without a base letter is binary, one digit per bit.
    const QChar base = m.captured(1).isEmpty() ? QLatin1Char('b') : m.captured(1).at(0).toLower();
    const int bitsPerDigit = base == QLatin1Char('x') ? 4 : base == QLatin1Char('o') ? 3 : 1;
    QString result;
    for (const QChar c : m.captured(2)) {
        if (c == QLatin1Char('_'))
            continue;
        if (bitsPerDigit == 1) {
            result += bit(c);
            continue;
        }
        // A character that is no hexadecimal digit counts as 0, so x"Z" gives 0000.
        const int d = NetlistText::isAsciiDigit(c) ? c.digitValue()
                      : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                          ? c.toLower().unicode() - 'a' + 10 : 0;
        // The highest bit of each digit goes first, to match the order of the digits: x"A" is 10
        // and gives 1010, o"5" gives 101.
        for (int k = bitsPerDigit - 1; k >= 0; --k)
            result += (d >> k) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    }
    *digits = result;
    return true;
}

// The range test has to come first: strchr would find the terminating null for character 0, and a
// character beyond ASCII could turn into a member of the set when narrowed to char.
bool oneOf(QChar c, const char* set)
{
    return c.unicode() > 0 && c.unicode() < 128 && std::strchr(set, char(c.unicode()));
}

// The value of decimal numbers joined by "+" and "-" alone (blanks and "_"
// between digits allowed), as the bound evaluation gives it: false for any
// other text and where 64 bits would not hold a step, which the evaluation
// then decides; `*inRange` whether the value is one the evaluation returns.
bool plainSum(const QString& text, qint64* value, bool* inRange)
{
    qint64 sum = 0;
    int sign = 1;
    // Numbers and operators must alternate, starting with a number. A leading sign is therefore
    // refused here, and "-5" is left to the evaluation.
    bool expectNumber = true;
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            ++i;
        } else if (expectNumber && NetlistText::isAsciiDigit(c)) {
            qint64 number = 0;
            // Reads the whole number and moves `i` behind it, so the outer loop does not step on
            // its own here.
            for (; i < n && (NetlistText::isAsciiDigit(text.at(i)) || text.at(i) == QLatin1Char('_')); ++i) {
                if (text.at(i) == QLatin1Char('_'))
                    continue;
                // The built-ins return true when the result does not fit; the wrapped number they
                // store is dropped with the early return.
                if (__builtin_mul_overflow(number, qint64(10), &number)
                    || __builtin_add_overflow(number, qint64(text.at(i).unicode() - '0'), &number))
                    return false;
            }
            // The sign applies to the number just finished: "7-3+1" runs through 7, 4 and 5.
            if (sign > 0 ? __builtin_add_overflow(sum, number, &sum) : __builtin_sub_overflow(sum, number, &sum))
                return false;
            expectNumber = false;
        } else if (!expectNumber && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            sign = c == QLatin1Char('+') ? 1 : -1;
            expectNumber = true;
            ++i;
        } else {
            return false;
        }
    }
    // The text was empty or blank, or ended in an operator. The outputs are written only past this
    // point.
    if (expectNumber)
        return false;
    *value = sum;
    *inRange = sum >= INT_MIN && sum <= INT_MAX;
    return true;
}

} // namespace

// Finds the stored statements a module was read from. A copy has no entry of its own, so the
// search climbs to the module as written; without an entry the result is null. The pointer leads
// into `sources`, so a caller that goes on to read modules takes a copy first, as variant() does.
HdlCircuitReader::ModuleSource* HdlCircuitReader::sourceOf(const NetlistModule* module)
{
    while (module && module->variantOf)
        module = module->variantOf;
    auto it = sources.find(module);
    return it == sources.end() ? nullptr : &it.value();
}

// Puts the values of the module's parameters, and for VHDL also of the package constants, in place
// of their names. Text that names none of them comes back unchanged. `module` must not be null
// once the text holds a word.
QString HdlCircuitReader::withParameters(const QString& text, const NetlistModule* module)
{
    // Most texts (a literal, a range of numbers) name no parameter: one look
    // at their words saves a pass per parameter, which a netlist with
    // thousands of localparams would pay for every net.
    const ModuleSource* source = sourceOf(module);
    const bool vhdl = source && source->language == NetlistText::Language::Vhdl;
    bool named = false;
    for (int i = 0; i < text.size() && !named;) {
        const int start = i;
        // An extended name between backslashes is one word, so the words inside it are not looked
        // up on their own.
        if (vhdl && text.at(i) == QLatin1Char('\\'))
            i = NetlistText::extendedNameEnd(text, i);
        else if (NetlistText::isNameChar(text.at(i)))
            i = NetlistText::nameEnd(text, i);
        // Nothing was taken as a word; step over one character, or the loop would stand still.
        if (i == start) {
            ++i;
            continue;
        }
        const QString word = text.mid(start, i - start);
        named = module->findParam(word) || (vhdl && packageIndex.contains(word));
    }
    if (!named)
        return text;
    bool cut = false;
    QString result = module->withParams(text, &cut);
    // The module's parameters go first, so they hide a package constant of the same name, and a
    // package constant named inside a parameter's value is still replaced by this second pass.
    if (vhdl)
        result = packageIndex.substitute(result, &cut);
    // Either pass may have set `cut`. The text is still returned, but it is remembered together
    // with its module.
    if (cut)
        overlong.insert({module, result});
    return result;
}

// Computes an integer from constant text in three steps: literals are made decimal, $clog2 calls
// are replaced by their results, and the rest goes to the program's expression evaluation. Empty
// text fails. `value` may have been written even when the last step fails, so it counts only when
// the result is true.
bool HdlCircuitReader::evaluateConstant(const QString& text, qint64* value)
{
    QString plain;
    if (text.trimmed().isEmpty() || !decimalLiterals(text, &plain))
        return false;
    ConfigExpressions& expressions = programData->expressions();
    // Matches only a call whose argument holds no parentheses, so nested calls are solved from the
    // inside out: $clog2($clog2(256)) becomes $clog2(8) and then 3.
    static const QRegularExpression clog2(QStringLiteral("\\$clog2\\s*\\(([^()]*)\\)"));
    while (plain.contains(QLatin1String("$clog2"))) {
        const QRegularExpressionMatch m = clog2.match(plain);
        // An argument with parentheses of its own does not match; leaving the loop here keeps it
        // from running forever, and the evaluation below decides about the text.
        if (!m.hasMatch())
            break;
        bool failed = false;
        const qint64 inner = expressions.calculateValue(m.captured(1), &failed);
        if (failed)
            return false;
        int bits = 0;
        // The smallest exponent whose power of two reaches the argument: 8 gives 3, 9 gives 4, and
        // 1, 0 or a negative number gives 0. The limit keeps the shift inside a signed 64-bit
        // number.
        while (bits < 62 && (qint64(1) << bits) < inner)
            ++bits;
        plain.replace(m.capturedStart(), m.capturedLength(), QString::number(bits));
    }
    bool failed = false;
    *value = expressions.calculateValue(plain, &failed);
    return !failed;
}

// Brings a parameter's value into a form that can be put into other expressions. What evaluates
// becomes its number; with `group`, an expression that does not is put in parentheses, so that
// "A+1" placed into "2*P" reads as 2*(A+1). Single literals and names stay as they are.
QString HdlCircuitReader::keptValue(const QString& value, bool group)
{
    // One look at the characters: digits, operators (a sign of the first
    // character apart) and anything else.
    const QString text = value.trimmed();
    bool digits = false;
    bool operators = false;
    bool blanks = false;
    bool others = false;
    // Selects, concatenations, strings, escaped names: nothing the
    // evaluation takes.
    bool unevaluable = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (NetlistText::isAsciiDigit(c)) {
            digits = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            blanks = true;
        } else if (oneOf(c, "+-*/%()<>=!&|^~?:")) {
            // A minus in first place is the sign of a literal, so "-5" alone does not count as an
            // expression.
            operators = operators || i > 0 || c != QLatin1Char('-');
        } else if (c != QLatin1Char('_')) {
            others = true;
            // One such character anywhere is enough to keep the value from being put in
            // parentheses below.
            unevaluable = unevaluable || oneOf(c, "[]{}\"\\");
        }
    }
    if (!operators && !blanks)
        return value; // one literal or name
    if (!others && digits && operators) {
        // Sums, the common chain, without the evaluation's parse.
        qint64 number = 0;
        bool inRange = false;
        const bool sum = plainSum(text, &number, &inRange);
        // Where plainSum() has read the text, its range flag settles the matter and the evaluation
        // is not asked; 2147483647+1 thus stays text. A negative result gets parentheses: "4-7"
        // becomes "(-3)", so that "5-P" turns into 5-(-3) and not 5--3.
        if (sum ? inRange : evaluateConstant(text, &number))
            return number < 0 ? QStringLiteral("(%1)").arg(number) : QString::number(number);
    }
    if (!group || unevaluable)
        return value;
    // Blanks or signs inside a single number also lead here; a number needs no parentheses.
    const int kind = NetlistValue(text).kind;
    if (kind == NetlistValue::Integer || kind == NetlistValue::Real)
        return value;
    // Already one group.
    if (text.startsWith(QLatin1Char('('))) {
        // It is one group only if the first parenthesis closes at the very last character: "(a+b)"
        // is returned as it is, while "(a)+(b)" closes early and is wrapped.
        int depth = 0;
        int end = -1;
        for (int i = 0; i < text.size() && end < 0; ++i) {
            if (text.at(i) == QLatin1Char('('))
                ++depth;
            else if (text.at(i) == QLatin1Char(')') && --depth == 0)
                end = i;
        }
        if (end == text.size() - 1)
            return value;
    }
    return QLatin1Char('(') + text + QLatin1Char(')');
}

// Gives a range bound in a form the expression evaluation can read. A bound it already reads keeps
// its text; one it fails on, but evaluateConstant() can solve, becomes a number, such as 3 for
// "$clog2(16)-1". If both fail, the text is returned unchanged.
QString HdlCircuitReader::evaluableBound(const QString& bound)
{
    // Up to nine digits fit into 32 bits, so these common bounds skip the evaluation.
    static const QRegularExpression number(QStringLiteral("^-?\\d{1,9}$"));
    if (number.match(bound).hasMatch())
        return bound;
    bool failed = false;
    programData->expressions().calculateValue(bound, &failed);
    qint64 value = 0;
    if (failed && evaluateConstant(bound, &value))
        return QString::number(value);
    return bound;
}

// Evaluates the value an instance gives to a parameter. Names in it are looked up in `context`,
// the module that holds the instance. Literals are tried before expressions, since the integer
// evaluation would lose their width or digits. On failure `value` is left untouched.
bool HdlCircuitReader::parameterValue(const QString& text, NetlistModule* context, QString* value)
{
    const QString given = withParameters(text.simplified(), context);
    if (given.isEmpty())
        return false;
    QString digits;
    // The digits serve only as a test; the text itself is kept with its quotes. A Verilog string
    // without inner quotes also ends here.
    if (vhdlLiteralDigits(given, &digits)) {
        *value = given;
        return true;
    }
    const NetlistValue literal(given);
    // An integer without a width becomes plain decimal. One with a width keeps its text, as a
    // number alone would no longer tell how many bits it has.
    if (literal.kind == NetlistValue::Integer || literal.kind == NetlistValue::String
        || literal.kind == NetlistValue::Real) {
        *value = literal.kind == NetlistValue::Integer && literal.width < 0 ? QString::number(literal.value)
                                                                           : literal.text;
        return true;
    }
    qint64 n = 0;
    if (!evaluateConstant(given, &n))
        return false;
    *value = QString::number(n);
    return true;
}

// Decides which module an instance refers to: `child` itself when its assignments change nothing,
// or else a copy read with the new values. Assignments are matched to the settable parameters by
// position or name, evaluated in the parent, and dropped if they equal the module's own value.
NetlistModule* HdlCircuitReader::instanceModule(NetlistModule* parent, NetlistModule* child,
                                                const QString& instanceName, const Assignments& assignments)
{
    const ModuleSource* source = sourceOf(child);
    // There is nothing to set, nothing stored to read again, or the child is already a copy. The
    // module is then used as written, which is when its held warnings are logged.
    if (assignments.isEmpty() || !source || child->variantOf) {
        releaseHeld(child);
        return child;
    }
    const bool vhdl = source->language == NetlistText::Language::Vhdl;
    const QStringList settable = source->settable;
    auto warn = [&](const QString& pattern, const QStringList& more) {
        log.addWarning(connectionMessage(QStringLiteral("%1: Module '%2': Instance '%3': ") + pattern, parent,
                                         instanceName, more));
    };

    Overrides values;
    int position = 0;
    for (const auto& assignment : assignments) {
        QString name = assignment.first;
        // An assignment without a name goes by its position in the order of declaration.
        if (name.isEmpty()) {
            if (position >= settable.size()) {
                warn(QStringLiteral("Module '%4' has no parameter in position %5; the value '%6' is not used."),
                     {child->name, QString::number(position + 1), assignment.second});
                // Counted on, so that the next surplus value is reported with its own position.
                ++position;
                continue;
            }
            name = settable.at(position++);
        } else {
            // VHDL names compare by the VHDL rules, Verilog names exactly. The name then takes the
            // module's own spelling, so the comparisons further down and the key in variant() can
            // use plain equality.
            const auto known = std::find_if(settable.cbegin(), settable.cend(), [&](const QString& candidate) {
                return vhdl ? NetlistText::sameVhdlName(candidate, name) : candidate == name;
            });
            if (known == settable.cend()) {
                warn(QStringLiteral("Module '%4' has no parameter '%5'; the value is not used."), {child->name, name});
                continue;
            }
            name = *known;
        }
        HdlParam value;
        value.name = name;
        // A value that fails drops only this assignment; the others still apply.
        if (!parameterValue(assignment.second, parent, &value.value)) {
            warn(QStringLiteral("The value '%4' of parameter '%5' cannot be evaluated; the module's own value is kept."),
                 {assignment.second.simplified(), name});
            continue;
        }
        // When a parameter is assigned twice the later value wins. Each name stays in the list
        // once, as the key in variant() is built from it.
        const auto earlier = std::find_if(values.begin(), values.end(),
                                          [&](const HdlParam& v) { return v.name == name; });
        if (earlier != values.end())
            earlier->value = value.value;
        else
            values << value;
    }

    // Values equal to the module's own change nothing.
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const HdlParam& v) {
                                    // With no value of its own to compare with, the parameter
                                    // counts as changed.
                                    const HdlParam* own = parameterOf(child, v.name);
                                    if (!own || own->value.isEmpty())
                                        return false;
                                    qint64 a = 0, b = 0;
                                    // Compared as numbers first, so that two spellings of one
                                    // number do not lead to a needless copy. If either does not
                                    // evaluate, the texts are compared without blanks.
                                    if (evaluateConstant(own->value, &a) && evaluateConstant(v.value, &b))
                                        return a == b;
                                    return own->value.simplified().remove(QLatin1Char(' '))
                                           == QString(v.value).remove(QLatin1Char(' '));
                                }),
                 values.end());
    if (values.isEmpty()) {
        releaseHeld(child);
        return child;
    }
    return variant(child, parent, instanceName, values);
}

// Returns the copy of `child` for these values, making it on first use by reading the stored
// statements again with the values in place. If a limit is reached, an error is logged and `child`
// itself is returned.
NetlistModule* HdlCircuitReader::variant(NetlistModule* child, NetlistModule* parent, const QString& instanceName,
                                         Overrides values)
{
    // Sorted by name, so that the order of the assignments does not matter: A=1, B=2 and B=2, A=1
    // share one copy.
    std::sort(values.begin(), values.end(), [](const HdlParam& a, const HdlParam& b) { return a.name < b.name; });
    // The key starts with the address of the module and not its name, so modules of equal name
    // stay apart; each value follows on a line such as "N=8".
    QString key = QString::number(quintptr(child), 16);
    for (const HdlParam& v : qAsConst(values))
        key += QLatin1Char('\n') + v.name + QLatin1Char('=') + v.value;
    // Looked up ahead of the limits, so existing copies can still be used when no new ones may be
    // made.
    if (NetlistModule* known = variants.value(key, nullptr))
        return known;
    if (variantDepth >= maxVariantDepth || variants.size() >= maxVariants) {
        log.addError(connectionMessage(
            QStringLiteral("%1: Module '%2': Instance '%3': Module '%4' is given new parameter values more than %5 levels deep or in more than %6 "
                           "copies; the instance is not read with them."),
            parent, instanceName,
            {child->name, QString::number(maxVariantDepth), QString::number(maxVariants)}));
        return child;
    }
    // A copy of the source: reading the copy may add to `sources`.
    const ModuleSource source = *sourceOf(child);
    if (copiedStatements + source.statements.size() > maxCopiedStatements) {
        log.addError(connectionMessage(
            QStringLiteral("%1: Module '%2': Instance '%3': Copies of modules with new parameter values would read more "
                           "than %4 statements; the instance is not read with them."),
            parent, instanceName, {QString::number(maxCopiedStatements)}));
        return child;
    }
    // Charged before the reading starts, so copies made while this one is read already see it in
    // the total.
    copiedStatements += source.statements.size();
    NetlistModule* copy = newModule();
    copy->name = child->name;
    copy->filePath = child->filePath;
    // This link leads sourceOf() from the copy to the stored statements, since the copy gets no
    // entry in `sources`.
    copy->variantOf = child;
    // Registered before it is read: a module that instantiates itself with the same values then
    // finds this copy instead of starting another one.
    variants.insert(key, copy);

    ++variantDepth;
    // Each stored statement brings the path it came from, and messages use `currentPath`. The
    // caller is in the middle of its own text and needs its path back afterwards.
    const QString savedPath = currentPath;
    if (source.language == NetlistText::Language::Verilog) {
        for (int k = 0; k < source.statements.size(); ++k) {
            const SourceStatement& s = source.statements.at(k);
            currentPath = s.path;
            // The first stored statement is the header, as readVerilogFiles() puts it there; the
            // others belong to the body.
            if (k == 0)
                readVerilogHeader(s.statement.text, s.statement.line, copy, &values);
            else
                readVerilogBody(s.statement.text, NetlistText::verilogWords(s.statement.text), copy, &values);
        }
        copy->applyPortOrder();
        collectVerilogModule(copy, source);
    } else {
        // Instantiations are only gathered while the statements are read and are added after the
        // last one, when the copy's declarations have all been read.
        QList<PendingVhdlInstance> pending;
        VhdlUnitState state;
        for (const SourceStatement& s : source.statements) {
            currentPath = s.path;
            readVhdlUnitStatement(s.statement, copy, s.inArchitecture, &values, &state, &pending);
        }
        for (const PendingVhdlInstance& instance : qAsConst(pending))
            addVhdlInstantiation(instance);
    }
    currentPath = savedPath;
    --variantDepth;
    return copy;
}

// Finds a parameter by name, exact spellings first. For VHDL the package constants follow, and
// then both lists again in any letter case. Verilog names must match exactly. Null if nothing
// fits.
const HdlParam* HdlCircuitReader::parameterOf(const NetlistModule* module, const QString& name)
{
    if (const HdlParam* param = module->findParam(name))
        return param;
    const ModuleSource* source = sourceOf(module);
    if (!source || source->language != NetlistText::Language::Vhdl)
        return nullptr;
    if (packageIndex.contains(name))
        return &packageConstants.at(packageIndex.first(name));
    // Basic VHDL names in any letter case.
    for (const HdlParam& param : module->params)
        if (NetlistText::sameVhdlName(param.name, name))
            return &param;
    for (const HdlParam& constant : qAsConst(packageConstants))
        if (NetlistText::sameVhdlName(constant.name, name))
            return &constant;
    return nullptr;
}

// Turns a constant into one net name per bit, most significant first: VDD for 1 and GND for 0. The
// width is that of the declared range, or else of the literal itself, or else `fitWidth`, or else
// 32. On failure `nets` is left as it was.
bool HdlCircuitReader::constantBits(const QString& value, const QString& range,
                                    const QVector<QPair<int, int>>& ranges, int fitWidth, NetlistModule* module,
                                    QStringList* nets)
{
    const QString text = value.simplified();
    // The declared range, if any: its bounds and width.
    qint64 left = -1, right = -1, declared = -1;
    if (!range.isEmpty()) {
        const int colon = range.indexOf(QLatin1Char(':'));
        if (colon < 0 || !evaluateConstant(withParameters(range.left(colon), module), &left)
            || !evaluateConstant(withParameters(range.mid(colon + 1), module), &right))
            return false;
        // Holds for both directions: 7:0 and 0:7 are 8 bits wide. Without a range `declared` stays
        // -1, which stands for none.
        declared = qAbs(left - right) + 1;
    }

    QString digits;        // most significant first
    bool sized = true;     // digits of their own width
    qint64 number = 0;     // the value of an unsized constant
    static const QRegularExpression others(QStringLiteral("^\\(\\s*others\\s*=>\\s*'(.)'\\s*\\)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch fill = others.match(text);
    if (fill.hasMatch()) {
        // The aggregate has no width of its own; if neither the declaration nor the caller gives
        // one, it cannot be expanded.
        const qint64 width = declared >= 0 ? declared : fitWidth;
        if (width < 0 || width > NetlistValue::maxConstantBits)
            return false;
        QString one;
        // Read like a character literal, so the same characters count as 1 here.
        vhdlLiteralDigits(QLatin1Char('\'') + fill.captured(1) + QLatin1Char('\''), &one);
        digits = QString(int(width), one.at(0));
    } else if (!vhdlLiteralDigits(text, &digits)) {
        const NetlistValue literal(text);
        if (literal.kind == NetlistValue::Integer && literal.width >= 0) {
            // Takes what follows the 'b' in `binary`, or the whole text if it holds none.
            digits = literal.binary.mid(literal.binary.indexOf(QLatin1Char('b')) + 1);
            if (literal.binary.isEmpty())
                return false;
        } else if (isVhdl(text) || !evaluateConstant(withParameters(text, module), &number)) {
            return false;
        } else {
            // The bits of a plain number are made further down, once the width is known.
            sized = false;
        }
    }

    const qint64 width = declared >= 0 ? declared : sized ? digits.size() : fitWidth >= 0 ? fitWidth : 32;
    if (width <= 0 || width > NetlistValue::maxConstantBits)
        return false;
    if (!sized) {
        digits.clear();
        // Writes the number in two's complement: 5 in four bits is 0101. Positions from 63 on
        // repeat the sign bit, as a shift by 64 or more is undefined.
        for (qint64 i = width - 1; i >= 0; --i)
            digits += ((i < 63 ? (number >> i) : (number >> 63)) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    } else if (digits.size() > width) {
        // Excess digits are cut on the left, keeping the low bits: 1010 in three bits is 010.
        digits = digits.right(int(width));
    } else if (digits.size() < width) {
        // Missing digits are zeros on the left: 11 in four bits is 0011.
        digits.prepend(QString(int(width - digits.size()), QLatin1Char('0')));
    }

    if (!ranges.isEmpty()) {
        if (ranges.size() > 1)
            return false;
        // Without a declared range the bits count from width-1 down to 0.
        const qint64 msb = declared >= 0 ? left : width - 1;
        const qint64 lsb = declared >= 0 ? right : 0;
        QString selected;
        const QPair<int, int> select = ranges.first();
        // The bits come out in the direction the select is written, whichever way the range runs.
        const int step = select.first <= select.second ? 1 : -1;
        for (qint64 i = select.first;; i += step) {
            // Distance of bit `i` from the left end: bit 5 is at position 2 in 7:0 and at position
            // 5 in 0:7. A position outside the digits makes the whole constant fail.
            const qint64 position = msb >= lsb ? msb - i : i - msb;
            if (position < 0 || position >= digits.size())
                return false;
            selected += digits.at(int(position));
            // Tested after the bit is added, so a select with equal bounds gives exactly one bit.
            if (i == select.second)
                break;
        }
        digits = selected;
    }
    nets->clear();
    for (const QChar c : qAsConst(digits))
        *nets << (c == QLatin1Char('1') ? QStringLiteral("VDD") : QStringLiteral("GND"));
    return true;
}

// Logs the warnings kept back for a module once it turns out to be used as written. The flag makes
// further calls do nothing, so instances sharing the module do not repeat them. A module without
// an entry in `sources`, such as a copy, has none to log.
void HdlCircuitReader::releaseHeld(NetlistModule* module)
{
    auto it = sources.find(module);
    if (it == sources.end() || it->released)
        return;
    it->released = true;
    for (const QString& warning : qAsConst(it->held))
        log.addWarning(warning);
    it->held.clear();
}
