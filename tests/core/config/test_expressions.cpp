// Configuration expressions: the tokenizer, the evaluator with its operators
// and error cases, stored values read through references, and the integer
// expressions of bus bounds.

#include "ConfigFixture.h"
#include "programdata/ConfigExpressions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <utility>
#include <vector>

namespace {

using Vars = std::vector<std::pair<const char*, const char*>>;

// Every name a case sets is declared here as a variable. No case sets "e", so it stays empty and
// serves as the left operand in "$e - '5'". "nosuch" is absent, and the case for an unknown
// reference relies on that.
const char* const variableNames[] = {"a", "b", "c", "e", "l", "l2", "n", "p", "t", "x", "m", "s", "q", "r"};

// A configuration whose free variables serve as operands.
class Operands
{
public:
    // Declares each operand as an empty variable, then loads the file; it must be written first.
    // The tool t exists for the stored case that reads "$tool(t).exec" and expects "/bin/t".
    Operands()
    {
        QString text = QStringLiteral("project C {\n}\ntool t {\n    exec = /bin/t\n}\n");
        for (const char* name : variableNames)
            text += QStringLiteral("variable %1 = \n").arg(QLatin1String(name));
        tree.write(QStringLiteral("configs/config.ini"), text);
        data = tree.load();
    }

    // Takes names without the "$" and adds it. The text is evaluated when it is read, so a value
    // may itself be a reference, even to a variable that is set later in the list.
    void set(const Vars& vars)
    {
        for (const auto& v : vars)
            data->expressions().setValue(QStringLiteral("$") + QLatin1String(v.first), QString::fromUtf8(v.second));
    }

    // Declared before data so that it is destroyed after it: the loaded model goes first, then the
    // tree it was loaded from.
    ConfigTree tree;
    std::unique_ptr<ProgramData> data;
};

struct EvalCase {
    // Becomes part of the test name, so it must be unique within its table and use only letters,
    // digits and underscores.
    const char* name;
    Vars vars;
    const char* expression;
    // Compared as UTF-8. An empty string here matches a null result as well as an empty one.
    const char* expected;
};

// The parameterised cases run as Examples/Evaluation, so the plain tests below can use the name
// Evaluation without mixing two fixture classes in one suite.
class Evaluation : public ::testing::TestWithParam<EvalCase> {};

// Every case loads a configuration of its own, so values set by one case cannot reach another.
TEST_P(Evaluation, GivesTheExpectedText)
{
    const EvalCase& c = GetParam();
    Operands operands;
    operands.set(c.vars);
    EXPECT_EQ(operands.data->expressions().evaluateConfigString(QString::fromUtf8(c.expression)).toStdString(), c.expected);
}

// The cases fix a left-to-right evaluation with a running result. An operand with no operator
// pending replaces that result, so "$a $b" gives B. A plus stays pending, so "$a + $b $c" gives
// ABC, while a minus is used up: "$a - $b $c" with AB, B and C makes A first, and then C replaces
// it. Removing a list takes out one match per item: a;;b;;a minus a;;c leaves b;;a. Without any
// reference the text comes back untouched, quotes included.
INSTANTIATE_TEST_SUITE_P(
    Examples, Evaluation,
    ::testing::Values(
        EvalCase{"reference", {{"a", "x"}}, "$a", "x"},
        EvalCase{"noReferenceStaysAsWritten", {}, "'1' + '2'", "'1' + '2'"},
        EvalCase{"appendText", {{"p", "/opt/tools"}}, "$p + '/bin'", "/opt/tools/bin"},
        EvalCase{"addIntegers", {{"n", "3"}}, "$n + '2'", "5"},
        EvalCase{"addDoubles", {{"n", "1.5"}}, "$n + '2'", "3.5"},
        EvalCase{"divideIntegersTruncates", {{"n", "7"}}, "$n / '2'", "3"},
        EvalCase{"divideNegativeTowardZero", {{"n", "-7"}}, "$n / '2'", "-3"},
        EvalCase{"multiplyDouble", {{"n", "2.5"}}, "$n * '2'", "5"},
        EvalCase{"bigDoubleInExponentForm", {{"n", "5000000.5"}}, "$n * '2'", "1e+07"},
        EvalCase{"appendListItem", {{"l", "a.v;;b.v"}}, "$l + 'c.v'", "a.v;;b.v;;c.v"},
        EvalCase{"removeListItem", {{"l", "a.v;;b.v"}}, "$l - 'a.v'", "b.v"},
        EvalCase{"removeComparesWholeItems", {{"l", "a.v;;b.v"}}, "$l - 'a'", "a.v;;b.v"},
        EvalCase{"removeEveryOccurrenceFromText", {{"t", "top_old_old"}}, "$t - '_old'", "top"},
        EvalCase{"itemwiseSum", {{"x", "10;;20;;30"}}, "$x + '1;;2'", "11;;22;;30"},
        EvalCase{"listPlusNumber", {{"x", "10;;20"}}, "$x + '5'", "15;;25"},
        EvalCase{"negateInteger", {}, "$e - '5'", "-5"},
        EvalCase{"negateDouble", {}, "$e - '2.5'", "-2.5"},
        EvalCase{"operatorTextWithoutReference", {}, "'-' '5'", "'-' '5'"},
        EvalCase{"laterOperandWins", {{"a", "A"}, {"b", "B"}}, "$a $b", "B"},
        EvalCase{"plusStaysPending", {{"a", "A"}, {"b", "B"}, {"c", "C"}}, "$a + $b $c", "ABC"},
        EvalCase{"minusAppliesOnce", {{"a", "AB"}, {"b", "B"}, {"c", "C"}}, "$a - $b $c", "C"},
        EvalCase{"groupJoinsAList", {{"x", "p;;q"}}, "$x + ('a' 'b')", "p;;q;;a;;b"},
        EvalCase{"groupIsPlainText", {{"x", "p"}}, "$x + ('a' 'b')", "pa;;b"},
        EvalCase{"separatorIsAnOperand", {{"a", "A"}, {"b", "B"}}, "$a;;$b", "B"},
        EvalCase{"listsJoin", {{"l", "a;;b"}, {"l2", "c;;d"}}, "$l + $l2", "a;;b;;c;;d"},
        EvalCase{"listsRemoveOnce", {{"l", "a;;b;;a"}, {"l2", "a;;c"}}, "$l - $l2", "b;;a"},
        EvalCase{"listsConcatenateItemwise", {{"l", "a;;b;;z"}, {"l2", "1;;2"}}, "$l * $l2", "a1;;b2;;z"},
        EvalCase{"listsRemoveItemwise", {{"l", "aXa;;bX"}, {"l2", "a;;X"}}, "$l / $l2", "X;;b"},
        EvalCase{"textMinusList", {{"t", "abcabc"}, {"l", "a;;c"}}, "$t - $l", "bb"},
        EvalCase{"textTimesList", {{"t", "x"}, {"l", "a;;c"}}, "$t * $l", "x;;a;;c"},
        EvalCase{"numberListsItemwise", {{"l", "1;;2"}, {"l2", "3;;4.5"}}, "$l * $l2", "3;;9"},
        EvalCase{"unknownReferenceIsEmpty", {{"a", "A"}}, "$a + $nosuch", "A"},
        EvalCase{"trailingOperatorDoesNothing", {{"a", "A"}}, "$a +", "A"},
        // Arithmetic errors give the empty text, never a trap.
        EvalCase{"integerDivisionByZero", {{"n", "7"}}, "$n / '0'", ""},
        EvalCase{"minIntDividedByMinusOne", {{"n", "-2147483648"}}, "$n / '-1'", ""},
        EvalCase{"additionOverflow", {{"m", "2147483647"}}, "$m + 1", ""},
        EvalCase{"multiplicationOverflow", {{"m", "65536"}}, "$m * $m", ""},
        EvalCase{"subtractionOverflow", {{"n", "-2147483648"}}, "$n - 1", ""},
        EvalCase{"negationOverflow", {{"n", "-2147483648"}}, "$e - $n", ""},
        EvalCase{"itemwiseDivisionByZero", {{"l", "1;;2"}, {"l2", "1;;0"}}, "$l / $l2", ""},
        EvalCase{"listByZero", {{"l", "4;;2"}}, "$l / '0'", ""},
        EvalCase{"doubleDivisionByZeroIsInfinite", {{"n", "1.5"}}, "$n / '0'", "inf"},
        EvalCase{"operandBeyondInt", {{"n", "4294967296"}}, "$n + '1'", ""},
        EvalCase{"exponentFormReadsAsZero", {{"n", "1e3"}}, "$n + '1'", "1"},
        // A value that refers to itself, directly or through another, ends.
        EvalCase{"selfReference", {{"s", "$s"}}, "$s + 'x'", ""},
        EvalCase{"mutualReference", {{"q", "$r"}, {"r", "a;;$q"}}, "$q", ""}),
    [](const ::testing::TestParamInfo<EvalCase>& info) { return std::string(info.param.name); });

TEST(Evaluation, ManyNestedReferencesEndQuickly)
{
    // Each level reads the next one twice: without a bound this would take
    // 2^40 reads.
    ConfigTree tree;
    QString text = QStringLiteral("project C {\n}\n");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("variable v%1 = \n").arg(i);
    tree.write(QStringLiteral("configs/config.ini"), text);
    auto data = tree.load();
    // Links v0 to v38 each to the next variable, and v39 ends the chain with plain text. Every
    // variable was declared in the file beforehand.
    for (int i = 0; i < 39; ++i)
        data->expressions().setValue(QStringLiteral("$v%1").arg(i), QStringLiteral("$v%1+$v%1").arg(i + 1));
    data->expressions().setValue(QStringLiteral("$v39"), QStringLiteral("x"));
    QElapsedTimer timer;
    timer.start();
    // A read that exceeds the bound gives the empty text, not a partial result.
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$v0")), QString());
    // The limit is 30 seconds, far above what a bounded read needs, so a slow machine does not
    // fail it. It is checked after the read returns and does not interrupt one that is still
    // running.
    EXPECT_LT(timer.elapsed(), 30000);
    // A legitimate chain still evaluates afterwards.
    EXPECT_EQ(data->expressions().getValue(QStringLiteral("$v38")), QStringLiteral("xx"));
}

TEST(Evaluation, LongExpressionsEndQuickly)
{
    // Every "+" used to reread the whole list built so far.
    ConfigTree tree;
    tree.write(QStringLiteral("configs/config.ini"), QStringLiteral("project C {\n}\nvariable l = \n"));
    auto data = tree.load();
    // A list as the left operand makes each plus append an item instead of joining text.
    data->expressions().setValue(QStringLiteral("$l"), QStringLiteral("a;;b"));
    QString expression = QStringLiteral("$l");
    for (int i = 0; i < 100000; ++i)
        expression += QStringLiteral(" + x");
    EXPECT_EQ(data->expressions().evaluateConfigString(expression), QString());
    // Depth is tested apart from length: 20000 open groups around a single operand, which must
    // also end in the empty text.
    QString nested = QStringLiteral("$l + ") + QString(QStringLiteral("( ")).repeated(20000) + QStringLiteral("x")
                     + QString(QStringLiteral(" )")).repeated(20000);
    EXPECT_EQ(data->expressions().evaluateConfigString(nested), QString());
    // Expressions of a sensible length still evaluate.
    expression = QStringLiteral("$l");
    // 500 operators must still work, each adding ";;x" to the list, so any limit on length has to
    // lie above this and below the 100000 refused earlier.
    for (int i = 0; i < 500; ++i)
        expression += QStringLiteral(" + x");
    EXPECT_EQ(data->expressions().evaluateConfigString(expression),
              QStringLiteral("a;;b") + QString(QStringLiteral(";;x")).repeated(500));
}

// Like EvalCase, except that the text is stored in a variable and evaluated by reading that
// variable.
struct StoredCase {
    const char* name;
    Vars vars;
    const char* stored;
    const char* expected;
};

class StoredValue : public ::testing::TestWithParam<StoredCase> {};

// The stored text is written to "$s" after the operands, so a case that also set "s" among its
// variables would have that value overwritten.
TEST_P(StoredValue, IsEvaluatedWhenRead)
{
    const StoredCase& c = GetParam();
    Operands operands;
    operands.set(c.vars);
    operands.data->expressions().setValue(QStringLiteral("$s"), QString::fromUtf8(c.stored));
    EXPECT_EQ(operands.data->expressions().getValue(QStringLiteral("$s")).toStdString(), c.expected);
}

// Reading a stored value applies an operator to each item of a list: with l as a;;b, "$l+'.v'"
// gives a.v;;b.v. Evaluating an expression directly appends a new item instead, as "$l + 'c.v'"
// does in the table above. Text without a reference is returned as stored, so call strings keep
// their dashes and placeholders, and empty items are not dropped.
INSTANTIATE_TEST_SUITE_P(
    Examples, StoredValue,
    ::testing::Values(
        StoredCase{"reference", {{"a", "A"}}, "$a", "A"},
        StoredCase{"listWithReference", {{"a", "A"}}, "x;;$a", "x;;A"},
        StoredCase{"suffixEveryItem", {{"l", "a;;b"}}, "$l+'.v'", "a.v;;b.v"},
        StoredCase{"blanksBetweenTokens", {{"p", "/opt/tools"}}, "$p + '/bin'", "/opt/tools/bin"},
        StoredCase{"removeFromEveryItem", {{"l", "a_x;;b_x"}}, "$l - '_x'", "a;;b"},
        StoredCase{"referenceWithRecordName", {}, "$tool(t).exec", "/bin/t"},
        StoredCase{"textWithoutReferenceStays", {}, "a + b", "a + b"},
        StoredCase{"callStringStays", {}, "-f %1 -o %2", "-f %1 -o %2"},
        StoredCase{"emptyItemsKept", {}, "a;;;;b", "a;;;;b"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST(Tokenizer, CutsExpressionsIntoTokens)
{
    // A dash inside a word belongs to it, as in "a-b", but at the start it is an operator, so
    // "-5*(x)" begins with "-" and "5". Quotes are removed and keep their content together, blanks
    // and "$" included. An unclosed single quote at the end yields an empty token, an unclosed
    // double quote none. A single ";" only separates, while ";;" is a token itself.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"$tool(my tool).exec + 'x'", {"$tool(my tool).exec", "+", "x"}},
        {"a-b file-name.v 1.5e+3", {"a-b", "file-name.v", "1.5e+3"}},
        {"-5*(x)", {"-", "5", "*", "(", "x", ")"}},
        {"\"q $r\" 'r", {"q $r", "r"}},
        {"x'", {"x", ""}},
        {"x\"", {"x"}},
        {"a;b;;c", {"a", "b", ";;", "c"}},
        {"$a[1]", {"$a[1"}},
        {"$x(unclosed", {"$x(unclosed"}},
        {"$яблоко.1 , :=", {"$яблоко.1"}},
    };
    // The cases share one assertion, so the expression is printed to tell which of them failed.
    for (const auto& c : cases)
        EXPECT_EQ(ConfigExpressions::spitStringToConfigTokens(c.first), c.second) << c.first.toStdString();
}

TEST(CalculateValue, IntegerExpressions)
{
    ConfigTree tree;
    auto data = tree.loadWithCore(QString());
    // In the rows that expect an error the value is 0, so callers get 0 together with the error
    // flag. Empty text also gives 0, but without an error.
    struct Case {
        const char* text;
        int value;
        bool error;
    };
    // Results must fit an int: 1<<30 is 1073741824 and passes, 1<<31 would be 2147483648 and is an
    // error. Division rounds down, so -7/2 is -4, whereas the configuration evaluator gives -3 for
    // the same operands. Powers group to the right: 2**3**4 means 2**81 and overflows, while
    // grouping to the left would give 4096. Names, "$" references, bracketed commands and function
    // calls are errors.
    const Case cases[] = {
        {"8-1", 7, false},
        {"", 0, false},
        {"(7+1)/2", 4, false},
        {"-7/2", -4, false}, // Tcl's integer division rounds down
        {"0x10 - 1", 15, false},
        {"2**8-1", 255, false},
        {"1<<30", 1073741824, false},
        {"W-1", 0, true},
        {"[exit 3]", 0, true},
        {"$x", 0, true},
        {"abs(-3)", 0, true},
        {"1/0", 0, true},
        {"2147483647+1", 0, true},
        {"-2147483648/-1", 0, true},
        {"1<<31", 0, true},
        {"2**100000000", 0, true},
        {"1<<100000000", 0, true},
        {"2**3**4", 0, true},
        {"((2**64)**64)**64", 0, true},
        {"123456789012345678901234567890", 0, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the check passes only if calculateValue
        // writes the flag on success as well as on failure.
        bool error = !c.error;
        EXPECT_EQ(data->expressions().calculateValue(QString::fromUtf8(c.text), &error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}
