// The configuration expression language and its references.

#include "programdata/ConfigExpressions.h"

#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ProgramToolsData.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"
#include "config/ToolOption.h"
#include "foundation/ConfigLine.h"
#include "foundation/utils.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>

#include <climits>
#include <cmath>

namespace {

// A list travels through the evaluator as one string with this text between its items, so every
// step that needs the items splits at it and joins again afterwards.
const QString listSeparator = QStringLiteral(";;");

// How deep references may nest and how many one evaluation may read.
constexpr int maxReferenceDepth = 64;
// The depth limit alone would not bound the work: values that each name several others can fan out
// into a huge number of reads within a few levels.
constexpr int maxReferenceReads = 5000;
// Characters of accumulated and operand values that one evaluation may go
// through: each operator step rereads the accumulated value, so a long
// expression over a list would otherwise cost the square of its length.
constexpr qint64 maxEvaluationWork = qint64(1) << 22;

bool isDoubleText(const QString& text)
{
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','));
}

// At most six significant digits are kept and a whole result loses its point: 1.5 + 1.5 gives "3",
// which the next operator then treats as an integer.
QString formatDouble(double value)
{
    return QString::number(value, 'g', 6);
}

// A number text as a 32-bit integer. A text that does not convert reads as
// 0 ("1e3"), except a decimal integer beyond the 32-bit range, which fails
// like any other overflow.
bool readInteger(const QString& text, qint64* value)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool ok = false;
    *value = text.toInt(&ok);
    // "3000000000" does not fit but matches the decimal pattern, so it fails; "1e3" does not
    // match, so it succeeds with the 0 that toInt left in `value`.
    return ok || !decimal.match(text).hasMatch();
}

// Arithmetic on two number texts: doubles when either holds "." or ",",
// else 32-bit integers. Division by zero, overflow and INT_MIN / -1 fail
// instead of wrapping or trapping.
bool computeNumbers(QChar op, const QString& a, const QString& b, QString* out)
{
    // One operand with a point is enough to make the whole step a double one: "2" * "1.5" is
    // computed as 2.0 * 1.5 and gives "3".
    if (isDoubleText(a) || isDoubleText(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        double r = 0;
        switch (op.toLatin1()) {
        case '+': r = x + y; break;
        case '-': r = x - y; break;
        case '*': r = x * y; break;
        default: r = x / y; break;
        }
        *out = formatDouble(r);
        return true;
    }
    // The operands fit 32 bits, so 64-bit variables hold every sum, difference and product exactly
    // and the range test below sees the true result instead of a wrapped one.
    qint64 x = 0;
    qint64 y = 0;
    if (!readInteger(a, &x) || !readInteger(b, &y))
        return false;
    qint64 r = 0;
    switch (op.toLatin1()) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    default:
        if (y == 0)
            return false;
        // C++ division drops the fraction towards zero: 7 / 2 gives 3 and -7 / 2 gives -3.
        r = x / y;
        break;
    }
    // This also catches INT_MIN / -1, whose result 2147483648 is one above INT_MAX.
    if (r < INT_MIN || r > INT_MAX)
        return false;
    *out = QString::number(r);
    return true;
}

bool negateNumber(const QString& value, QString* out)
{
    if (isDoubleText(value)) {
        *out = formatDouble(-value.toDouble());
        return true;
    }
    qint64 x = 0;
    // The second test can only be met by INT_MIN, the one 32-bit value without a positive
    // counterpart.
    if (!readInteger(value, &x) || -x > INT_MAX)
        return false;
    const qint64 r = -x;
    *out = QString::number(r);
    return true;
}

// Pairs the items of two lists by position; the rest of the longer list is
// kept. `combine` returns false on an arithmetic error.
template <typename Combine>
bool itemwise(const QStringList& p, const QStringList& c, Combine combine, QStringList* out)
{
    out->clear();
    // Adding {1, 2, 3} and {10, 20} gives {11, 22, 3}: the third item has no partner and passes
    // through unchanged. After a failure `out` holds only the items done so far, so the caller
    // must not use it.
    for (int i = 0; i < qMax(p.size(), c.size()); ++i) {
        if (i >= p.size()) {
            *out << c.at(i);
        } else if (i >= c.size()) {
            *out << p.at(i);
        } else {
            QString item;
            if (!combine(p.at(i), c.at(i), &item))
                return false;
            *out << item;
        }
    }
    return true;
}

QString removeAll(QString text, const QString& what)
{
    // An empty `what` leaves the text as it is. Otherwise all occurrences go, not just the first:
    // taking "ab" from "xabyab" leaves "xy".
    if (!what.isEmpty())
        text.remove(what);
    return text;
}

// A reference path split at ".", "[" and "]" outside parentheses, so that a
// record name such as "option(-D.x)" stays whole; empty parts are kept.
QStringList splitReference(const QString& var)
{
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : var) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
        // "subdir[2]" becomes "subdir", "2" and an empty last part, because "]" closes a part too.
        // An index therefore sits in the part right after its list word, whether it was written as
        // "[2]" or as ".2".
        if (depth == 0 && (c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']'))) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Added even when empty, so the result holds at least one part and callers may read
    // parts.at(0) without a test.
    parts << current;
    return parts;
}

QString joinReference(const QStringList& parts)
{
    // Brackets come back as dots: "subdir[2]" turns into "subdir.2.", which splitReference cuts
    // into the same parts again. The resolvers rely on this when they pass the rest of a path on
    // as text.
    return parts.join(QLatin1Char('.'));
}

// The word of a part without its parenthesised record name.
QString partWord(const QString& part)
{
    return part.section(QLatin1Char('('), 0, 0);
}

// The record name of a part such as "tool(gtkwave)": the second piece of the
// part split at parentheses, or a null string when there is none.
QString recordName(const QString& part)
{
    static const QRegularExpression parens(QStringLiteral("[()]"));
    const QStringList pieces = part.split(parens, Qt::SkipEmptyParts);
    // "tool(gtkwave)" splits into "tool" and "gtkwave". Empty pieces are skipped, so both "tool()"
    // and "(gtkwave)" leave a single piece and give the null string that callers test for.
    return pieces.size() > 1 ? pieces.at(1) : QString();
}

bool hasParentheses(const QString& part)
{
    return part.contains(QLatin1Char('(')) || part.contains(QLatin1Char(')'));
}

// A list result: with a decimal index part at `at`, one item (nothing when
// the index is outside the list), else the whole list.
ConfigReference listResult(QStringList* list, bool field, const QStringList& parts, int at)
{
    // The whole list is also the answer when the part at `at` is not a decimal number, such as the
    // empty part that a closing bracket leaves behind.
    if (at < parts.size()) {
        bool ok = false;
        const int index = parts.at(at).toInt(&ok, 10);
        if (ok) {
            if (index < 0 || index >= list->size())
                return ConfigReference::none();
            // A field result points at the item inside the stored list, so that setValue can
            // overwrite this one item. Such a pointer holds only until the list is next changed.
            return field ? ConfigReference::field(&(*list)[index]) : ConfigReference::derived(list->at(index));
        }
    }
    return field ? ConfigReference::field(list) : ConfigReference::derived(*list);
}

ConfigReference fieldList(QStringList* list, const QStringList& parts, int at)
{
    return listResult(list, true, parts, at);
}

ConfigReference derivedList(QStringList list, const QStringList& parts, int at)
{
    // `list` is this function's own parameter and dies on return, so the false flag is needed to
    // keep listResult from handing out a pointer into it.
    return listResult(&list, false, parts, at);
}

ConfigReference namesResult(const QStringList& names, const QStringList& parts)
{
    if (names.isEmpty())
        return ConfigReference::none();
    // The index follows the collection word directly: "tool[0]" has the parts "tool", "0" and "",
    // and gives the first tool's name.
    return derivedList(names, parts, 1);
}

// Chooses a record by the parenthesised name of parts[0], or answers the
// collection's names word. `resolve` continues inside the chosen record.
template <typename Record, typename NameOf, typename Resolve>
ConfigReference chooseRecord(const QList<Record*>& records, const QStringList& parts, NameOf nameOf,
                             const QStringList& namesWords, Resolve resolve)
{
    // For "tool(gtkwave).exec" the record named gtkwave is looked up and `resolve` gets "exec".
    // When nothing follows the name, `resolve` gets an empty text, which still splits into one
    // empty part.
    const QString& first = parts.at(0);
    if (hasParentheses(first)) {
        const QString name = recordName(first);
        if (name.isNull())
            return ConfigReference::none();
        for (Record* record : records) {
            // Names are compared exactly, and with duplicate names the first record in the list
            // wins.
            if (nameOf(record) == name)
                return resolve(joinReference(parts.mid(1)), record);
        }
        return ConfigReference::none();
    }
    // Only the exact word asks for the names. A longer word that merely begins with it gives no
    // result, even if the caller let it through.
    if (namesWords.contains(first)) {
        QStringList names;
        for (Record* record : records)
            names << nameOf(record);
        return namesResult(names, parts);
    }
    return ConfigReference::none();
}

}

// ---- Tokens -----------------------------------------------------------------------

QStringList ConfigExpressions::spitStringToConfigTokens(const QString& evalString)
{
    const QString& s = evalString;
    const int n = s.size();
    QStringList tokens;
    int i = 0;
    // Each branch must move `i` forward by at least one character, or the loop would not end.
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('$')) {
            int j = i + 1;
            while (j < n) {
                const QChar d = s.at(j);
                // "]" is not accepted, so "$tool[0]" gives the token "$tool[0" and the bracket is
                // skipped as an unknown character. splitReference still finds the parts "tool" and
                // "0".
                if (d.isLetterOrNumber() || d == QLatin1Char('.') || d == QLatin1Char('_') || d == QLatin1Char('[')) {
                    ++j;
                } else if (d == QLatin1Char('(')) {
                    // Everything up to the next ")" belongs to the record name, including blanks,
                    // operators and "$". Parentheses do not nest here, and an unclosed one takes
                    // the rest of the text.
                    const int close = s.indexOf(QLatin1Char(')'), j + 1);
                    j = close < 0 ? n : close + 1;
                } else {
                    break;
                }
            }
            tokens << s.mid(i, j - i);
            // Operators are seen only where a new token starts. "$x+1" gives three tokens, since a
            // reference stops at "+", while "a+1" is a single word, since words may contain "+"
            // and "-".
            i = j;
        } else if (QStringLiteral("+-*/()").contains(c)) {
            tokens << QString(c);
            ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote as the very last character opens nothing: a single quote yields an empty
            // token there, a double quote yields none.
            if (i == n - 1) {
                if (c == QLatin1Char('\''))
                    tokens << QString();
                ++i;
                continue;
            }
            // The quotes are dropped, so later steps cannot tell a quoted word from a bare one. A
            // missing closing quote makes the rest of the text one token.
            const int close = s.indexOf(c, i + 1);
            if (close < 0) {
                tokens << s.mid(i + 1);
                i = n;
            } else {
                tokens << s.mid(i + 1, close - i - 1);
                i = close + 1;
            }
        } else if (c.isLetter() || c.isDigit() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n) {
                const QChar d = s.at(j);
                // Dots and signs inside a word keep file names and texts such as "top-level.v" or
                // "1e-3" in one piece.
                if (d.isLetter() || d.isDigit() || d == QLatin1Char('_') || d == QLatin1Char('.')
                    || d == QLatin1Char('-') || d == QLatin1Char('+'))
                    ++j;
                else
                    break;
            }
            tokens << s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(';')) {
            // Only the doubled form separates list items; a single ";" merely ends the token
            // before it.
            if (i + 1 < n && s.at(i + 1) == QLatin1Char(';')) {
                tokens << listSeparator;
                i += 2;
            } else {
                ++i;
            }
        } else {
            // Blanks and all other characters separate tokens and leave no trace in the result.
            ++i;
        }
    }
    return tokens;
}

bool ConfigExpressions::tokenIsList(const QString& val)
{
    // The plain search comes first because it is cheap and settles most texts. The token check
    // then rules out a ";;" that stands inside quotes, where it is part of one token rather than a
    // separator.
    return val.contains(listSeparator) && spitStringToConfigTokens(val).contains(listSeparator);
}

bool ConfigExpressions::tokenIsNumber(const QString& val)
{
    return stringIsNumber(val);
}

bool ConfigExpressions::tokenIsNumbersList(const QString& val)
{
    if (val.isEmpty())
        return false;
    // A single number passes as well, since it splits into one item. Callers that need a real list
    // must test tokenIsList too.
    for (const QString& item : val.split(listSeparator)) {
        if (!tokenIsNumber(item))
            return false;
    }
    return true;
}

bool ConfigExpressions::tokenIsOperator(const QString& val)
{
    return val == QLatin1String("+") || val == QLatin1String("-") || val == QLatin1String("*")
           || val == QLatin1String("/");
}

// ---- Evaluation ---------------------------------------------------------------------

bool ConfigExpressions::enterEvaluation()
{
    // evaluateConfigString and getValue call each other through stored values and share these
    // counters. Only the outermost call resets them, so the limits cover the whole evaluation and
    // not each nested step.
    if (evalDepth == 0) {
        evalFailed = false;
        evalReads = 0;
        evalWork = 0;
        evalStack.clear();
    }
    // The depth goes up even when false is returned, so the caller must reach leaveEvaluation on
    // that path as well, or the counters would never be reset again.
    ++evalDepth;
    return !evalFailed;
}

QString ConfigExpressions::leaveEvaluation(const QString& result)
{
    --evalDepth;
    // Once the flag is set, every enclosing evaluation also ends with a null string; no partial
    // result gets out.
    return evalFailed ? QString() : result;
}

QString ConfigExpressions::evaluateWithFallback(const QString& raw)
{
    const QString text = evaluateConfigString(raw);
    // A failed evaluation and one that is really empty look the same here, and both give back the
    // raw text.
    return text.isEmpty() && !raw.isEmpty() ? raw : text;
}

QString ConfigExpressions::evaluateConfigString(const QString& str)
{
    // Without a reference nothing is computed: "1 + 2" stays "1 + 2", quotes and blanks included.
    if (!str.contains(QLatin1Char('$')))
        return str;
    if (!enterEvaluation())
        return leaveEvaluation(QString());

    const QStringList tokens = spitStringToConfigTokens(str);
    QString prevValue;
    QString lastOperatorToken;
    // Operators apply strictly from left to right without precedence: with $a = 1, "$a + 2 * 3"
    // gives (1 + 2) * 3 = 9.
    for (int i = 0; i < tokens.size() && !evalFailed; ++i) {
        const QString& token = tokens.at(i);
        // getValue may evaluate other stored expressions before it returns, and it reports failure
        // only through `evalFailed`, which the loop condition tests on the next turn.
        QString value = token.startsWith(QLatin1Char('$')) ? getValue(token) : token;
        evalWork += value.size() + prevValue.size();
        if (evalWork > maxEvaluationWork) {
            evalFailed = true;
            break;
        }
        const bool curIsNumber = tokenIsNumber(value);
        const bool curIsList = tokenIsList(value);
        // The token is tested, not its value, so a reference whose value happens to be "-" remains
        // an operand.
        const bool curIsOperator = tokenIsOperator(token);

        if (value == QLatin1String("(")) {
            // A group: the tokens up to the next ")", taken as written; its
            // flags stay those of "(", so it counts as plain text.
            QStringList group;
            int j = i + 1;
            for (; j < tokens.size() && tokens.at(j) != QLatin1String(")"); ++j)
                group << tokens.at(j);
            value = group.join(listSeparator);
            // The loop's own step then passes the ")". For an unclosed group j equals the token
            // count and the loop ends after this operand.
            i = j;
        }
        if (curIsOperator) {
            lastOperatorToken = token;
            continue;
        }
        // Without a pending operator an operand replaces the accumulated value, so of several
        // operands in a row the last one stays.
        if (lastOperatorToken.isEmpty()) {
            prevValue = value;
            continue;
        }
        // A pending "+", "*" or "/" survives the call and also applies to the next operand: "$a +
        // b c" adds both b and c. "-" is cleared after one operand.
        if (!applyOperator(lastOperatorToken, prevValue, value, curIsNumber, curIsList))
            evalFailed = true;
    }
    return leaveEvaluation(prevValue);
}

// Applies the pending operator `op` to the accumulated value. Returns false
// on an arithmetic error. `op` is cleared when it applies to one operand only
// ("-", or any operator meeting an empty accumulated value).
bool ConfigExpressions::applyOperator(QString& op, QString& prevValue, const QString& value,
                                bool curIsNumber, bool curIsList)
{
    // Read before `op` is cleared, since `op` refers to the caller's variable and everything below
    // still needs the operator.
    const QChar o = op.at(0);
    if (o == QLatin1Char('-'))
        op.clear();
    // Either the expression began with an operator or the value so far is empty. "- $n" with $n =
    // 5 gives "-5"; the other operators, and "-" before a text, just take the operand.
    if (prevValue.isEmpty()) {
        op.clear();
        if (o == QLatin1Char('-') && curIsNumber)
            return negateNumber(value, &prevValue);
        prevValue = value;
        return true;
    }

    // The kinds are worked out again from the accumulated text at each step, because the previous
    // operator may have changed them, for example from a text to a list. The branches below run
    // from the most specific pair of kinds to plain text, so their order matters.
    const bool prevIsNumber = tokenIsNumber(prevValue);
    const bool prevIsList = tokenIsList(prevValue);
    const bool prevIsNumbersList = tokenIsNumbersList(prevValue);
    const bool curIsNumbersList = curIsList && tokenIsNumbersList(value);
    QStringList prevList = prevValue.split(listSeparator);
    const QStringList curList = value.split(listSeparator);
    const bool removes = o == QLatin1Char('-') || o == QLatin1Char('/');
    auto arithmetic = [o](const QString& a, const QString& b, QString* out) {
        return computeNumbers(o, a, b, out);
    };
    QStringList result;

    // `prevValue` is operand and target at once. That works because computeNumbers reads both
    // texts before it writes the result, and writes nothing when it fails.
    if (prevIsNumber && curIsNumber)
        return computeNumbers(o, prevValue, value, &prevValue);
    // Two lists of numbers are computed by position: "1;;2" + "10;;20" gives "11;;22".
    if (prevIsList && curIsList && prevIsNumbersList && curIsNumbersList) {
        if (!itemwise(prevList, curList, arithmetic, &result))
            return false;
    } else if (prevIsList && curIsList) {
        if (o == QLatin1Char('+')) {
            result = prevList + curList;
        } else if (o == QLatin1Char('-')) {
            // Each item on the right removes one equal item on the left, so duplicates survive:
            // "a;;a;;b" - "a;;c" gives "a;;b".
            for (const QString& item : curList)
                prevList.removeOne(item);
            result = prevList;
        } else if (o == QLatin1Char('*')) {
            // Joins the texts by position: "a;;b" * "1;;2" gives "a1;;b2". The result of itemwise
            // needs no check, since this combine step cannot fail.
            itemwise(prevList, curList, [](const QString& a, const QString& b, QString* out) {
                *out = a + b;
                return true;
            }, &result);
        } else {
            // Cuts each right item out of its partner: "a.v;;b.v" / ".v;;.v" gives "a;;b".
            itemwise(prevList, curList, [](const QString& a, const QString& b, QString* out) {
                *out = removeAll(a, b);
                return true;
            }, &result);
        }
    } else if (prevIsList && curIsNumber && prevIsNumbersList) {
        // A single number applies to every item: "1;;2" * "3" gives "3;;6". One item that fails
        // makes the whole step fail.
        for (const QString& item : prevList) {
            QString out;
            if (!computeNumbers(o, item, value, &out))
                return false;
            result << out;
        }
    } else if (prevIsList) {
        // The operand counts as one item here: "-" and "/" take out the first item equal to it,
        // while "+" and "*" append it, so "a;;b" + "c" gives "a;;b;;c".
        if (removes) {
            prevList.removeOne(value);
            result = prevList;
        } else {
            result = prevList;
            result << value;
        }
    } else if (curIsList) {
        // A text on the left loses every piece that the list names: "abc" - "a;;c" leaves "b". The
        // other operators put the text in front of the list as a new first item.
        if (removes) {
            QString text = prevValue;
            for (const QString& item : curList)
                text = removeAll(text, item);
            prevValue = text;
            return true;
        }
        prevValue = prevValue + listSeparator + value;
        return true;
    } else {
        // For two plain texts "+" and "*" join them, while "-" and "/" cut out all occurrences:
        // "main.v" - ".v" gives "main".
        prevValue = removes ? removeAll(prevValue, value) : prevValue + value;
        return true;
    }
    prevValue = result.join(listSeparator);
    return true;
}

// ---- Stored values ---------------------------------------------------------------------

ConfigReference ConfigExpressions::checkValue(const ConfigReference& refPair)
{
    // A reference that leads to neither a list nor a text leaves `inputs` empty, and the result is
    // then an empty list.
    QStringList inputs;
    if (QStringList* list = refPair.list())
        inputs = *list;
    else if (QString* text = refPair.text())
        inputs << *text;

    QStringList output;
    for (const QString& input : inputs) {
        // A stored item may itself hold several values, so the output can have more items than the
        // input. The split comes before evaluation, so each value is an expression of its own.
        for (const QString& value : input.split(listSeparator)) {
            // Only a value that holds a reference is an expression; other
            // texts (call strings, option values with dashes) stay as written.
            if (value.contains(QLatin1Char('$')))
                output << evaluateStoredExpression(value);
            else
                output << value;
        }
    }
    return ConfigReference::derived(output);
}

QStringList ConfigExpressions::evaluateStoredExpression(const QString& expression)
{
    // Quoted texts, references (with parenthesised record names), words,
    // "+", "-", parentheses, blanks (skipped) and any other rest of the text.
    static const QRegularExpression tokenRx(QStringLiteral(
        "(\".*?\")|('.*?')|(\\$(?:[\\w.\\[\\]]|\\([^)]*\\))+|[\\w.]+)|(\\+)|(-)|(\\()|(\\))|(\\s+)|(.*)"));
    QStringList tokens;
    for (const QString& raw : splitAndKeepDelimiters(expression, tokenRx, true)) {
        if (raw.trimmed().isEmpty())
            continue;
        QString token = raw;
        // Quotes are taken off only from text written in the expression itself; a value read
        // through a reference keeps its own.
        if (token.startsWith(QLatin1Char('$'))) {
            token = getValue(token);
        } else if (token.size() >= 2
                   && ((token.startsWith(QLatin1Char('"')) && token.endsWith(QLatin1Char('"')))
                       || (token.startsWith(QLatin1Char('\'')) && token.endsWith(QLatin1Char('\''))))) {
            token = token.mid(1, token.size() - 2);
        }
        // A reference with an empty value drops out here, as if it had not been written, and the
        // tokens after it move up.
        if (!token.isEmpty())
            tokens << token;
    }

    QStringList result;
    QString pending;
    for (const QString& token : tokens) {
        if (token.contains(listSeparator)) {
            const QStringList pieces = token.split(listSeparator);
            // A list that comes first supplies the starting items, so that the operators after it
            // work on each of them.
            if (result.isEmpty()) {
                result << pieces;
            } else if (!pending.isEmpty()) {
                // Pairs by position up to the shorter length. Items of `result` beyond that stay
                // unchanged, and surplus pieces are ignored, unlike in itemwise, which keeps them.
                for (int i = 0; i < qMin(result.size(), pieces.size()); ++i)
                    result[i] = pending == QLatin1String("+") ? result.at(i) + pieces.at(i)
                                                              : removeAll(result.at(i), pieces.at(i));
            }
        } else if (token == QLatin1String("+") || token == QLatin1String("-")) {
            // With nothing to its left the sign cannot be an operator and is kept as text.
            if (result.isEmpty())
                result << token;
            else
                pending = token;
        } else if (pending.isEmpty() || result.isEmpty()) {
            // Operands that no operator connects become separate items of the result.
            result << token;
        } else {
            // The operand applies to each item: with $names holding "a;;b", the expression $names
            // + ".v" gives "a.v" and "b.v". applyOperator differs here, as it would append ".v" as
            // a third item. `pending` stays set for the operands that follow.
            for (QString& item : result)
                item = pending == QLatin1String("+") ? item + token : removeAll(item, token);
        }
    }
    return result;
}

// ---- Tcl integer expressions ---------------------------------------------------------------

namespace {

// Whether `text` is plain integer arithmetic whose evaluation stays small:
// literals, operators and parentheses only (no commands, variables or
// functions), literals of at most 19 digits, and at most two power or shift
// operators, each with a literal right operand of at most 64.
bool isBoundedArithmetic(const QString& text)
{
    // Of the letters only those of hexadecimal digits and of the "0x" and "0o" prefixes are
    // allowed; "$" and brackets are missing, so neither a variable nor a command can be written.
    static const QRegularExpression allowed(QStringLiteral("^[0-9a-fA-FxXoO\\s+\\-*/%()<>=!&|^~?:.]*$"));
    static const QRegularExpression longLiteral(QStringLiteral("[0-9a-fA-F]{20,}"));
    static const QRegularExpression growth(QStringLiteral("\\*\\*|<<"));
    // The last lookahead refuses chains: "**" groups from the right, so in 2**3**4 the real
    // exponent would be 3**4 = 81 although the literal is only 3. The possessive blanks stop the
    // pattern from backing up to get round that test.
    static const QRegularExpression smallOperand(
        QStringLiteral("^\\s*+\\+?([0-9]{1,2})(?![0-9A-Za-z.])\\s*+(?!\\*\\*)"));
    if (!allowed.match(text).hasMatch() || longLiteral.match(text).hasMatch())
        return false;
    int count = 0;
    auto it = growth.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (++count > 2)
            return false;
        // Only the text behind the operator is examined. 2**64 passes, while 2**65, 2**(9) and
        // 2**-1 are refused, because the operand must be a bare literal of one or two digits.
        const QRegularExpressionMatch operand = smallOperand.match(text.mid(m.capturedEnd()));
        if (!operand.hasMatch() || operand.captured(1).toInt() > 64)
            return false;
    }
    return true;
}

}

namespace {

// A plain interpreter of the calling thread, made at its first use there and
// deleted when the thread ends.
class ThreadInterp
{
public:
    ~ThreadInterp()
    {
        // Tcl's data for the thread is released only after the interpreter that uses it, and only
        // if this thread ever made one.
        if (interp) {
            Tcl_DeleteInterp(interp);
            Tcl_FinalizeThread();
        }
    }
    Tcl_Interp* get()
    {
        if (!interp)
            interp = Tcl_CreateInterp();
        return interp;
    }

private:
    Tcl_Interp* interp = nullptr;
};

} // namespace

// Evaluates integer arithmetic through Tcl. Failure returns 0, just like a blank text or a true
// zero, so a caller that must tell them apart has to pass `error`; it may be null otherwise.
// Division follows Tcl and rounds down: -7/2 gives -4 here but -3 in computeNumbers.
int ConfigExpressions::calculateValue(const QString& str, bool* error)
{
    auto fail = [error]() {
        if (error)
            *error = true;
        return 0;
    };
    if (error)
        *error = false;
    if (str.contains(QLatin1Char('[')) || str.contains(QLatin1Char('$')))
        return fail();
    if (str.trimmed().isEmpty())
        return 0;
    // The text must pass this test before Tcl sees it, since a large power could otherwise take
    // very long. The program's interpreter must exist even when the call comes from another
    // thread.
    if (!isBoundedArithmetic(str) || !model.interp)
        return fail();
    // The program's interpreter on its thread, a thread's own elsewhere (a
    // reader that runs off the window's thread): the arithmetic reads no
    // variable, command or function, so both give the same value.
    thread_local ThreadInterp threadInterp;
    Tcl_Interp* interp = QThread::currentThread() == model.thread() ? model.interp : threadInterp.get();
    long result = 0;
    const int code = Tcl_ExprLong(interp, str.toUtf8().constData(), &result);
    // Clears the message that a failed expression leaves in the interpreter, so it does not turn
    // up in later results.
    Tcl_ResetResult(interp);
    // `long` has 64 bits on some platforms, so the value is checked before it is narrowed to int.
    if (code != TCL_OK || result < INT_MIN || result > INT_MAX)
        return fail();
    return static_cast<int>(result);
}

// ---- References ---------------------------------------------------------------------------

QString ConfigExpressions::getValue(const QString& var)
{
    // Plain texts come back unchanged and cost nothing from the read budget.
    if (!var.contains(QLatin1Char('$')) && !var.contains(listSeparator))
        return var;
    if (!enterEvaluation())
        return leaveEvaluation(QString());
    // A reference already on the stack is being read at this moment, so meeting it again means a
    // cycle: if $a holds "$b" and $b holds "$a", the second "$a" fails. The failure ends the whole
    // evaluation, not only this read.
    if (evalStack.contains(var) || evalStack.size() >= maxReferenceDepth || ++evalReads > maxReferenceReads) {
        evalFailed = true;
        return leaveEvaluation(QString());
    }
    evalStack << var;
    // checkValue evaluates expressions found in the stored value and can come back to getValue, so
    // `var` has to stay on the stack until it is done. Popping it afterwards allows the same
    // reference to occur twice side by side.
    const ConfigReference values = checkValue(getReference(var, true));
    evalStack.removeLast();
    // Depends on checkValue answering with a list even when the reference leads nowhere; the
    // joined text is then empty.
    return leaveEvaluation(values.list()->join(listSeparator));
}

void ConfigExpressions::setValue(const QString& var, const QString& val)
{
    // When the reference gives neither a text nor a list, nothing is written. A list is replaced
    // as a whole by `val` split at ";;", so an empty `val` leaves one empty item rather than an
    // empty list.
    const ConfigReference ref = getReference(var, true);
    if (QString* text = ref.text())
        *text = val;
    else if (QStringList* list = ref.list())
        *list = val.split(listSeparator);
}

ConfigReference ConfigExpressions::getReference(const QString& var, bool first)
{
    QStringList parts = splitReference(var);
    // The outer call insists on the leading "$" and strips it, then calls again with the bare
    // path. Only the first part is stripped; a "$" inside a later part, such as a record name, is
    // kept.
    if (first) {
        if (!parts.at(0).startsWith(QLatin1Char('$')))
            return ConfigReference::none();
        parts[0].remove(QLatin1Char('$'));
        return getReference(joinReference(parts), false);
    }

    const QString& head = parts.at(0);
    const QString word = partWord(head);
    if (head == QLatin1String("root"))
        return ConfigReference::derived(absolutePath(model.cadDir, QString()));
    if (head == QLatin1String("bin") || head == QLatin1String("lib") || head == QLatin1String("tools")
        || head == QLatin1String("src"))
        return ConfigReference::derived(absolutePath(model.cadDir + QLatin1Char('/') + head, QString()));
    if (head == QLatin1String("program"))
        return getProgramReference(var);
    if (head == QLatin1String("project"))
        return getProjectReference(var);
    if (head == QLatin1String("config"))
        return getConfigReference(var);
    // Free variables come before the rules on parts of built-in names, so
    // that names such as "mydir" or "toolchain" can be read.
    if (QString* variable = model.otherVariablesMap.value(head))
        return ConfigReference::field(variable);
    // This word and the sub-directory words below also contain "dir", so they have to be tested
    // before the general "dir" rule, which would otherwise take them.
    if (word.contains(QLatin1String("icarus_ivl_dir")))
        return ConfigReference::field(&model.toolsData->IcarusIVLDirPath);
    if (word.contains(QLatin1String("sub_directory")) || word.contains(QLatin1String("subdir")))
        return getSubDirectoryReference(var, nullptr);
    if (word.contains(QLatin1String("dir")))
        return ConfigReference::derived(model.programConfigDirPath);
    if (word.contains(QLatin1String("path")))
        return ConfigReference::derived(model.programConfigFilePath);
    if (word.contains(QLatin1String("icarus_exec")))
        return ConfigReference::field(&model.toolsData->IcarusVerilogExecPath);
    if (word.contains(QLatin1String("icarus_vvp_exec")))
        return ConfigReference::field(&model.toolsData->IcarusVVPExecPath);
    if (word.contains(QLatin1String("kel_project")))
        return getKelProjectReference(var, nullptr);
    // `&model` only serves as a non-null parent here: for CONFIG the options are read from the
    // model directly.
    if (word.contains(QLatin1String("general_option")))
        return getOptionReference(var, &model, CONFIG, nullptr);
    if (word.startsWith(QLatin1String("tool")))
        return getToolReference(var, nullptr);
    if (word.startsWith(QLatin1String("compiler")))
        return getCompilerReference(var, nullptr);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getProgramReference(const QString& var)
{
    QStringList parts = splitReference(var);
    // Leading "program" parts are dropped, so "$program" alone leaves nothing and gives no result.
    while (!parts.isEmpty() && parts.first() == QLatin1String("program"))
        parts.removeFirst();
    if (parts.isEmpty())
        return ConfigReference::none();
    const QString& word = parts.first();
    // Qt can tell the executable's location only while an application object exists. Without one,
    // "path" is empty and "dir" falls back to `model.appDir`.
    const bool hasApp = QCoreApplication::instance() != nullptr;
    if (word == QLatin1String("path"))
        return ConfigReference::derived(hasApp ? QCoreApplication::applicationFilePath() : QString());
    if (word == QLatin1String("dir"))
        return ConfigReference::derived(hasApp ? QCoreApplication::applicationDirPath() : model.appDir);
    if (word == QLatin1String("name"))
        return ConfigReference::derived(QGuiApplication::applicationDisplayName());
    if (word == QLatin1String("version"))
        return ConfigReference::derived(QCoreApplication::applicationVersion());
    if (word == QLatin1String("documents_dir") || word == QLatin1String("docs_dir"))
        return ConfigReference::field(&model.documentsDir);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getConfigReference(const QString& var)
{
    QStringList parts = splitReference(var);
    while (!parts.isEmpty() && parts.first() == QLatin1String("config"))
        parts.removeFirst();
    if (parts.isEmpty())
        return ConfigReference::none();
    // The path without "config", so that the resolvers called below find their own word, with its
    // record name, in the first part.
    const QString rest = joinReference(parts);
    const QString word = partWord(parts.first());
    // Same order as in getReference, and for the same reason: the longer words contain "dir"
    // themselves.
    if (word.contains(QLatin1String("icarus_ivl_dir")))
        return ConfigReference::field(&model.toolsData->IcarusIVLDirPath);
    if (word.contains(QLatin1String("sub_directory")) || word.contains(QLatin1String("subdir")))
        return getSubDirectoryReference(rest, nullptr);
    if (word.contains(QLatin1String("dir")))
        return ConfigReference::derived(model.programConfigDirPath);
    if (word.contains(QLatin1String("path")))
        return ConfigReference::derived(model.programConfigFilePath);
    if (word.contains(QLatin1String("kelproject_datafile"))) {
        // The first entry of `configFiles` is left out of the list but still counts for the index.
        // With the files main, a and b, no index and index 0 both give "a;;b", and index 1 gives
        // a.
        const QStringList included = model.configFiles.mid(1);
        if (parts.size() > 1) {
            bool ok = false;
            const int index = parts.at(1).toInt(&ok, 10);
            if (ok && index != 0) {
                if (index < 0 || index >= model.configFiles.size())
                    return ConfigReference::none();
                return ConfigReference::derived(model.configFiles.at(index));
            }
        }
        return ConfigReference::derived(included);
    }
    if (word.contains(QLatin1String("icarus_exec")))
        return ConfigReference::field(&model.toolsData->IcarusVerilogExecPath);
    if (word.contains(QLatin1String("icarus_vvp_exec")))
        return ConfigReference::field(&model.toolsData->IcarusVVPExecPath);
    if (word.contains(QLatin1String("kel_project")))
        return getKelProjectReference(rest, nullptr);
    if (word.contains(QLatin1String("general_option")))
        return getOptionReference(rest, &model, CONFIG, nullptr);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getProjectReference(const QString& var)
{
    if (!model.projectData)
        return ConfigReference::none();
    ProjectBase* p = model.projectData;
    QStringList parts = splitReference(var);
    while (!parts.isEmpty() && parts.first() == QLatin1String("project"))
        parts.removeFirst();
    if (parts.isEmpty())
        return ConfigReference::none();
    const QString& word = parts.first();
    const QString rest = joinReference(parts.mid(1));

    // Several words may lead to one field: "directory" and "dir" both reach `workingDirectory`, so
    // writing through either changes the same text.
    if (QString* field = ConfigLine::fieldOf(word, {{"name", &p->projectName},
                                                   {"directory", &p->workingDirectory},
                                                   {"dir", &p->workingDirectory},
                                                   {"backup_directory", &p->backupDirectory},
                                                   {"full_path", &p->fullPath},
                                                   {"cell_file", &p->cellsTclFile},
                                                   {"synthesis_tool", &p->synthesisTool},
                                                   {"creation_time", &p->creationTime},
                                                   {"creation_date", &p->creationDate},
                                                   {"last_change_date", &p->lastChangeDate},
                                                   {"last_change_time", &p->lastChangeTime}}))
        return ConfigReference::field(field);
    // The flow and the flag below are not stored as text, so their text is made here and is not a
    // reference to the field itself.
    if (word == QLatin1String("flow"))
        return ConfigReference::derived(FlowToString(p->flow));
    if (word == QLatin1String("top_changed"))
        return ConfigReference::derived(QString::number(p->topChanged));
    if (QStringList* list = ConfigLine::fieldOf<QStringList>(
            word, {{"cells_liberty_file", &p->cellsLibertyFiles},
                   {"simulate_file_addition", &p->additionalIcarusFiles},
                   {"ivl_additional_file", &p->additionalIcarusFiles},
                   {"ghdl_additional_file", &p->additionalGhdlFiles},
                   {"cvc_file_addition", &p->additionalCvcFiles},
                   {"cvc_additional_file", &p->additionalCvcFiles},
                   {"tab_file", &p->openedFiles}}))
        return fieldList(list, parts, 1);
    // The word is compared without its parentheses, but the joined path keeps them, because the
    // next step chooses the directory by that name.
    if (partWord(word).contains(QLatin1String("sub_directory")) || partWord(word).contains(QLatin1String("subdir")))
        return getSubDirectoryReference(joinReference(parts), nullptr);
    if (word == QLatin1String("all_files")) {
        // An index counts through the files of all sub-directories in their order: if the first
        // has two files, "$project.all_files[2]" is the first file of the second.
        QStringList files;
        for (SubDirectory* dir : p->subDirectories)
            files << dir->files();
        return derivedList(files, parts, 1);
    }
    if (word == QLatin1String("kel_project")) {
        if (!p->kelProjectData)
            return ConfigReference::none();
        // Without a further part the record stands for its name; otherwise the remaining path is
        // resolved inside it. The chip below works the same way.
        if (parts.size() == 1)
            return ConfigReference::field(&p->kelProjectData->core_name);
        return getKelProjectReference(rest, p->kelProjectData);
    }
    if (word == QLatin1String("chip")) {
        if (!p->kelProjectChip)
            return ConfigReference::none();
        if (parts.size() == 1)
            return ConfigReference::field(&p->kelProjectChip->chip_name);
        return getChipReference(rest, p->kelProjectChip);
    }
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getSubDirectoryReference(const QString& var, SubDirectory* data)
{
    if (!model.projectData)
        return ConfigReference::none();
    const QStringList parts = splitReference(var);
    // Null `data` means that the directory is still to be chosen. The steps match chooseRecord,
    // except that the name in parentheses may itself be an expression. Once a directory is found,
    // the method calls itself with it and the rest of the path.
    if (!data) {
        const QString& first = parts.at(0);
        if (hasParentheses(first)) {
            QString name = recordName(first);
            if (name.isNull())
                return ConfigReference::none();
            // Occurs in paths such as "$project.subdir($name).dir". The name is evaluated first,
            // so a directory can be chosen through a variable.
            if (name.contains(QLatin1Char('$')))
                name = evaluateConfigString(name);
            for (SubDirectory* dir : model.projectData->subDirectories) {
                if (dir->data()->name == name)
                    return getSubDirectoryReference(joinReference(parts.mid(1)), dir);
            }
            return ConfigReference::none();
        }
        if (first == QLatin1String("sub_directory") || first == QLatin1String("subdir")) {
            QStringList names;
            for (SubDirectory* dir : model.projectData->subDirectories)
                names << dir->data()->name;
            return namesResult(names, parts);
        }
        return ConfigReference::none();
    }
    SubDirectoryData* kind = data->data();
    const QString& word = parts.at(0);
    if (QString* field = ConfigLine::fieldOf(word, {{"name", &kind->name},
                                                   {"shown_name_eng", &kind->shown_name_eng},
                                                   {"shown_name_rus", &kind->shown_name_rus},
                                                   {"directory", &kind->directory},
                                                   {"dir", &kind->directory}}))
        return ConfigReference::field(field);
    if (word == QLatin1String("extensions"))
        return fieldList(&kind->extensions, parts, 1);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getKelProjectReference(const QString& var, KelProjectData* data)
{
    const QStringList parts = splitReference(var);
    // The first call has no record and chooses one by `core_name`; the second call, made by the
    // lambda, resolves the rest of the path in that record.
    if (!data) {
        return chooseRecord(model.kelProjects, parts, [](KelProjectData* c) { return c->core_name; },
                            {QStringLiteral("kel_project")},
                            [this](const QString& rest, KelProjectData* c) { return getKelProjectReference(rest, c); });
    }
    const QString& word = parts.at(0);
    if (QString* field = ConfigLine::fieldOf(word, {{"name", &data->core_name},
                                                   {"path", &data->core_path},
                                                   {"executable", &data->core_executable},
                                                   {"library_dir", &data->core_library_dir},
                                                   {"le_liberty", &data->core_le_liberty},
                                                   {"io_liberty", &data->core_io_liberty},
                                                   {"le_tcl", &data->core_le_tcl},
                                                   {"io_tcl", &data->core_io_tcl},
                                                   {"le_verilog", &data->core_le_verilog},
                                                   {"io_verilog", &data->core_io_verilog},
                                                   {"cell_defines", &data->core_cell_defines}}))
        return ConfigReference::field(field);
    if (QStringList* list = ConfigLine::fieldOf<QStringList>(
            word, {{"another_tcl", &data->core_another_tcls},
                   {"another_verilog", &data->core_another_verilogs},
                   {"another_liberty", &data->core_another_libertys}}))
        return fieldList(list, parts, 1);
    if (word == QLatin1String("flows")) {
        QStringList flows;
        for (FlowType flow : data->core_flows) {
            // Other flows are left out, so an index counts the filtered list and need not match
            // the position in `core_flows`.
            if (flow == LUT || flow == LIB)
                flows << FlowToString(flow);
        }
        return derivedList(flows, parts, 1);
    }
    if (partWord(word).contains(QLatin1String("option")))
        return getOptionReference(var, data, KELPROJECT, nullptr);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getChipReference(const QString& var, KelProjectChip* chip)
{
    // A chip is not chosen by name; the caller supplies it, and null gives no result.
    if (!chip)
        return ConfigReference::none();
    const QStringList parts = splitReference(var);
    const QString& word = parts.at(0);
    if (QString* field = ConfigLine::fieldOf(word, {{"project", &chip->chip_project},
                                                    {"name", &chip->chip_name},
                                                    {"family", &chip->chip_family},
                                                    {"manufacturer", &chip->chip_manufacturer},
                                                    {"param_le", &chip->chip_param_le},
                                                    {"param_io", &chip->chip_param_io},
                                                    {"param_current", &chip->chip_param_current},
                                                    {"param_voltage", &chip->chip_param_voltage},
                                                    {"param_temperature", &chip->chip_param_temperature},
                                                    {"param_power_consumption", &chip->chip_param_power_consumption},
                                                    {"core_script", &chip->chip_core_script},
                                                    {"index", &chip->chip_index},
                                                    {"place", &chip->chip_place},
                                                    {"ext", &chip->chip_ext},
                                                    {"num_of_inputs", &chip->chip_num_of_inputs},
                                                    {"spfiles_dir", &chip->chip_spfiles_dir}}))
        return ConfigReference::field(field);
    if (QStringList* list = ConfigLine::fieldOf<QStringList>(
            word, {{"not_editable_cells", &chip->chip_not_editable_cells},
                   {"le_types", &chip->chip_le_types},
                   {"io_types", &chip->chip_io_types},
                   {"another_types", &chip->chip_another_types}}))
        return fieldList(list, parts, 1);
    if (partWord(word).contains(QLatin1String("option")))
        return getOptionReference(var, chip, CHIP, nullptr);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getToolReference(const QString& var, ExternalToolData* data)
{
    const QStringList parts = splitReference(var);
    if (!data) {
        if (model.__toolsData.isEmpty())
            return ConfigReference::none();
        // "$tool" lists the names of all tools and "$tool(gtkwave).exec" reads one tool's field.
        // With a name in parentheses the word before it is not checked again.
        return chooseRecord(model.__toolsData, parts, [](ExternalToolData* t) { return t->name; },
                            {QStringLiteral("tool")},
                            [this](const QString& rest, ExternalToolData* t) { return getToolReference(rest, t); });
    }
    const QString& word = parts.at(0);
    if (QString* field = ConfigLine::fieldOf(word, {{"showing_name", &data->showing_name},
                                                    {"working_dir", &data->working_dir},
                                                    {"type", &data->type},
                                                    {"root_dir", &data->root_dir},
                                                    {"exec", &data->exec},
                                                    {"output_filename_template", &data->output_filename_template},
                                                    {"input_filename_template", &data->input_filename_template},
                                                    {"script_template", &data->script_template},
                                                    {"description", &data->description},
                                                    {"description_alt", &data->description_alt},
                                                    {"call_string", &data->callString}}))
        return ConfigReference::field(field);
    if (partWord(word).contains(QLatin1String("option")))
        return getOptionReference(var, data, TOOL, nullptr);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getCompilerReference(const QString& var, CompilerData* data)
{
    const QStringList parts = splitReference(var);
    if (!data) {
        if (model.compilersData.isEmpty())
            return ConfigReference::none();
        return chooseRecord(model.compilersData, parts, [](CompilerData* c) { return c->name; },
                            {QStringLiteral("compiler")},
                            [this](const QString& rest, CompilerData* c) { return getCompilerReference(rest, c); });
    }
    const QString& word = parts.at(0);
    // "script_option" and "tesmor_option" contain "option" too, so these exact words must be tried
    // before the general option rule below.
    if (QString* field = ConfigLine::fieldOf(word, {{"showing_name", &data->shown_name},
                                                    {"working_dir", &data->working_dir},
                                                    {"exec_path", &data->exec_path},
                                                    {"default_path", &data->default_path},
                                                    {"default_script_template", &data->default_script_template},
                                                    {"script_generating_procedure_name", &data->gen_proc_name},
                                                    {"script_option", &data->script_option},
                                                    {"result_suffix", &data->result_suffix},
                                                    {"tesmor_option", &data->kel_option}}))
        return ConfigReference::field(field);
    if (partWord(word).contains(QLatin1String("option")))
        return getOptionReference(var, data, COMPILER, nullptr);
    return ConfigReference::none();
}

ConfigReference ConfigExpressions::getOptionReference(const QString& var, void* data, OptionParent par,
                                                ToolOption* option)
{
    // `par` states what `data` points to, and the casts below trust it, so a caller must pass the
    // two as a matching pair. `data` must be non-null even for CONFIG, where it is not read.
    if (!data || par == NO_PARENT)
        return ConfigReference::none();
    const QStringList parts = splitReference(var);
    if (!option) {
        QList<ToolOption*> options;
        switch (par) {
        case CONFIG: options = model.generalOptions; break;
        case KELPROJECT: options = static_cast<KelProjectData*>(data)->core_options; break;
        case CHIP: options = static_cast<KelProjectChip*>(data)->chip_options; break;
        case TOOL: options = static_cast<ExternalToolData*>(data)->options; break;
        case COMPILER: options = static_cast<CompilerData*>(data)->options; break;
        case NO_PARENT: break;
        }
        // Options are chosen by signature, as in "option(-D.x)", which splitReference keeps whole
        // despite its dot. The names list answers with the signatures.
        return chooseRecord(options, parts, [](ToolOption* o) { return o->signature; },
                            {QStringLiteral("option"), QStringLiteral("general_option")},
                            [this, data, par](const QString& rest, ToolOption* o) {
                                // `data` and `par` go along unchanged, because the second call
                                // passes through the same null test before it looks at the option.
                                return getOptionReference(rest, data, par, o);
                            });
    }
    const QString& word = parts.at(0);
    // "name" and "type" are second words for `signature` and `data_type`. Changing the signature
    // through setValue also changes the name by which the option is found afterwards.
    if (QString* field = ConfigLine::fieldOf(word, {{"signature", &option->signature},
                                                    {"name", &option->signature},
                                                    {"data_type", &option->data_type},
                                                    {"type", &option->data_type},
                                                    {"off_on_empty", &option->off_on_empty},
                                                    {"values_range", &option->values_range},
                                                    {"default_value", &option->default_value},
                                                    {"default_state", &option->default_state},
                                                    {"strong_value", &option->strong_value},
                                                    {"without_signature", &option->without_signature},
                                                    {"quotes", &option->quotes},
                                                    {"is_static", &option->is_static},
                                                    {"source", &option->source},
                                                    {"filter", &option->filter},
                                                    {"desc_short_eng", &option->desc_short_eng},
                                                    {"desc_short_rus", &option->desc_short_rus},
                                                    {"desc_full_eng", &option->desc_full_eng},
                                                    {"desc_full_rus", &option->desc_full_rus},
                                                    {"value", &option->value},
                                                    {"state", &option->state}}))
        return ConfigReference::field(field);
    return ConfigReference::none();
}
