// HdlCircuitReader: Verilog instantiations of known modules and their
// single-bit connection lists.
#include "hdlnetlist/HdlCircuitReader.h"

#include "foundation/BusLimits.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/NetlistModule.h"
#include "hdlnetlist/NetlistText.h"
#include "hdlnetlist/NetlistValue.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"

#include <QSet>

using NetlistText::closingWord;
using NetlistText::isNameWord;
using NetlistText::plainName;

namespace {

// A name without the backslash of an escaped name; the bit selects stay.
QString signalName(const QString& name)
{
    return plainName(name);
}

// One port's connection, or a whole positional list gathered under an empty port. The lists
// values, sources and positions run in parallel: index v describes the same value in each, so
// whatever adds, removes or repeats an entry must do it in all three.
struct Connection {
    // Token as written, with its bit select joined on; empty for a positional list.
    QString port;
    QList<NetlistValue> values;
    QStringList sources;   // each value's token as written
    QVector<int> positions; // each value's position in a positional list
    // Once this is filled, evaluateConnections gives up the pairs of the entire instance, even if
    // values were gathered beside it.
    QString badExpression; // an expression with an operator, when one was met
};

// Words of an expression joined back into its text: blanks only between
// two names or numbers, and after an escaped name.
QString expressionText(const QStringList& words, int from, int to)
{
    QString text;
    bool lastWord = false, lastEscaped = false;
    for (int i = from; i < to; ++i) {
        const QString& w = words.at(i);
        const bool word = !w.isEmpty() && (NetlistText::isNameChar(w.at(0)) || w.at(0) == QLatin1Char('\\'));
        // An escaped name ends at white space, so without the blank the next word would become
        // part of it. The words W, +, 1 give "W+1".
        if ((word && lastWord) || lastEscaped)
            text += QLatin1Char(' ');
        text += w;
        lastWord = word;
        lastEscaped = w.startsWith(QLatin1Char('\\'));
    }
    return text;
}

// The items of a list of words between `from` and `to`, cut at commas
// outside parentheses, braces and brackets.
QList<QStringList> assignmentItems(const QStringList& words, int from, int to)
{
    // Words ". W ( 4 ) , . D ( { a , b } )" give two items, as the comma between a and b lies at
    // depth 2. Nothing between two commas gives an empty item, but nothing after the last comma
    // gives none.
    QList<QStringList> items;
    QStringList item;
    int depth = 0;
    for (int i = from; i < to; ++i) {
        const QString& w = words.at(i);
        if (w == QLatin1String("(") || w == QLatin1String("{") || w == QLatin1String("["))
            ++depth;
        else if (w == QLatin1String(")") || w == QLatin1String("}") || w == QLatin1String("]"))
            --depth;
        if (w == QLatin1String(",") && depth == 0) {
            items << item;
            item.clear();
        } else {
            item << w;
        }
    }
    if (!item.isEmpty())
        items << item;
    return items;
}

bool isOperatorToken(const QString& token)
{
    // Tokens longer than one character are not operators here. Of the single ones, "+" passes,
    // while "," and "a" do not; a lone "$" does count as an operator.
    if (token.isEmpty() || token.size() != NetlistText::characterLength(token, 0))
        return false;
    static const QString delimiters = QStringLiteral("(),.:;[]{}");
    const QChar c = token.at(0);
    // As the tokenizer: a name character other than "$" opens a token.
    const bool opensToken = NetlistText::isNameChar(c) && c != QLatin1Char('$');
    return !delimiters.contains(c) && !opensToken && c != QLatin1Char('\'')
           && c != QLatin1Char('"') && c != QLatin1Char('\\');
}

} // namespace

void HdlCircuitReader::collectVerilogInstantiations(const QStringList& paths)
{
    // A set, because each listed module looks up its path in it.
    const QSet<QString> files(paths.cbegin(), paths.cend());
    // Copies made on the way are not listed, so the list does not change.
    const QList<NetlistModule*> listed = modules;
    for (NetlistModule* module : listed) {
        const ModuleSource* source = sourceOf(module);
        // The path of the first statement decides whether a module belongs to the files asked for,
        // even when later statements carry other paths. Variants are left out, so only the module
        // they were made from is searched.
        if (!source || module->variantOf || source->language != NetlistText::Language::Verilog
            || source->statements.isEmpty() || !files.contains(source->statements.first().path))
            continue;
        // The callee gets its own copy of the source, since it may create modules while it is
        // still walking through the statements.
        collectVerilogModule(module, ModuleSource(*source));
    }
}

// Works in two passes. The defparam values are gathered first, as such a statement may follow the
// instance it addresses; the second pass then finds the instances and hands them these values.
// Both passes start at statement 1.
void HdlCircuitReader::collectVerilogModule(NetlistModule* parent, const ModuleSource& source)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    // currentPath follows the statement being read and is put back at the end. The function has no
    // early return; a new one would have to restore it too.
    const QString savedPath = currentPath;

    // defparam statements: instance -> (parameter, value).
    QHash<QString, Assignments> defparams;
    for (int k = 1; k < source.statements.size(); ++k) {
        const QStringList words = NetlistText::verilogWords(source.statements.at(k).statement.text);
        if (words.isEmpty() || words.first() != QLatin1String("defparam"))
            continue;
        currentPath = source.statements.at(k).path;
        // Word 0 is the keyword itself, so the items start at word 1. "defparam u1.W = 8, u2.W =
        // 4" gives two items.
        for (const auto& item : assignmentItems(words, 1, words.size())) {
            const int equals = item.indexOf(QStringLiteral("="));
            // Covers both a missing "=" (-1) and one with nothing before it (0).
            if (equals < 1)
                continue;
            QStringList path;
            // Dropping the dots turns "u1 . W" into the parts u1 and W.
            for (const QString& word : item.mid(0, equals))
                if (word != QLatin1String("."))
                    path << plainName(word);
            const QString value = expressionText(item, equals + 1, item.size());
            // Two parts are an instance of this module and its parameter. Longer paths get a
            // warning, and a single part names no instance and is passed over.
            if (path.size() == 2) {
                // Several values for one instance are kept in the order of the source.
                defparams[path.first()] << qMakePair(path.last(), value);
            } else if (path.size() > 2) {
                log.addWarning(MessageLog::fill(
                    QStringLiteral("%1: Module '%2': The defparam of '%3' reaches below instance '%4'; it is not applied."),
                    {moduleFileName(parent), parent->name, path.join(QLatin1Char('.')), path.first()}));
            }
        }
    }

    for (int k = 1; k < source.statements.size(); ++k) {
        currentPath = source.statements.at(k).path;
        const QStringList words = NetlistText::verilogWords(source.statements.at(k).statement.text);
        // Already handled above; its words must not be searched for module names.
        if (!words.isEmpty() && words.first() == QLatin1String("defparam"))
            continue;
        // Every word is tried as a module name, so an instantiation need not open its statement.
        // The shortest one takes three words: module, instance and "(", hence the bound i + 2.
        for (int i = 0; i + 2 < words.size(); ++i) {
            if (!isNameWord(words.at(i)))
                continue;
            // Words that name no known module are passed over without a message.
            NetlistModule* child = findModuleByName(plainName(words.at(i)));
            if (!child)
                continue;
            // j runs ahead over the parameters and instances while i stays on the module name, so
            // an attempt that fails resumes the search at the next word.
            int j = i + 1;
            Assignments assignments;
            if (words.at(j) == QLatin1String("#")) {
                // Parameter values: #(.W(4), ...), #(4, ...) or #4.
                if (j + 1 < words.size() && words.at(j + 1) == QLatin1String("(")) {
                    const int close = closingWord(words, j + 1);
                    if (close < 0)
                        continue;
                    for (const QStringList& item : assignmentItems(words, j + 2, close)) {
                        // A named value looks like ". W ( 4 )": the name is item 1, and the text
                        // between the parentheses is the value. Empty parentheses, where end
                        // equals open + 1, record no assignment.
                        if (item.size() >= 2 && item.first() == QLatin1String(".")) {
                            const int open = item.indexOf(QStringLiteral("("));
                            const int end = open >= 0 ? closingWord(item, open) : -1;
                            if (end > open + 1)
                                assignments << qMakePair(plainName(item.at(1)), expressionText(item, open + 1, end));
                        } else if (!item.isEmpty()) {
                            // An empty name marks a value given by its place in the list.
                            assignments << qMakePair(QString(), expressionText(item, 0, item.size()));
                        }
                    }
                    j = close + 1;
                } else if (j + 1 < words.size() && words.at(j + 1) != QLatin1String("(")) {
                    // j stands on "#", the value follows it, and the instance name is expected two
                    // words on.
                    assignments << qMakePair(QString(), plainName(words.at(j + 1)));
                    j += 2;
                } else {
                    continue;
                }
            }
            // One or more instances "name (connections)", separated by commas.
            while (j + 1 < words.size() && isNameWord(words.at(j)) && words.at(j + 1) == QLatin1String("(")) {
                const int close = closingWord(words, j + 1);
                // Without a closing parenthesis the connection list has no end, so the instance is
                // dropped and the search goes on after the module name.
                if (close < 0)
                    break;
                const QString instanceName = plainName(words.at(j));
                // Takes both parentheses along: with j = 2 and close = 7 these are the 5 words 3
                // to 7. evaluateConnections relies on this and removes the first and last token.
                // The blanks also end any escaped name.
                const QString connectionText = words.mid(j + 1, close - j).join(QLatin1Char(' '));
                // The "#" values are shared by all instances in the comma list, while the defparam
                // values are looked up by instance name and appended after them. The result may be
                // a variant of child, so the connections are evaluated against target and its
                // ports.
                NetlistModule* target =
                    instanceModule(parent, child, instanceName, assignments + defparams.value(instanceName));
                const QList<QPair<QString, QString>> pairs =
                    evaluateConnections(connectionText, instanceName, target, parent);
                // Several instances of one target share a single entry among the children.
                if (!parent->children.contains(target))
                    parent->children << target;
                // The same name for two instances of one module, whatever its values.
                for (auto known = parent->childInstances.cbegin(); known != parent->childInstances.cend(); ++known) {
                    // Instances with different parameter values can have different targets, so the
                    // comparison goes back to the module they stem from. Two instances u1 with W =
                    // 4 and W = 8 therefore still clash.
                    const NetlistModule* origin = known.key()->variantOf ? known.key()->variantOf : known.key();
                    // The error does not stop the instance from being recorded. This check has to
                    // run before the insert below, or the instance would find itself.
                    if (origin == child && known.value().instanceName == instanceName)
                        log.addError(connectionMessage(texts.Error_123ModuleName3IsAlreadyUsed, parent, instanceName));
                }
                ModuleInstantiation instantiation;
                instantiation.moduleName = plainName(words.at(i));
                instantiation.instanceName = instanceName;
                instantiation.connections = pairs;
                parent->childInstances.insert(target, instantiation);
                // Moves the search past the connection list, so that signal names in it are not
                // taken for modules.
                i = close;
                j = close + 1;
                // After a comma another instance of the same module, with the same "#" values, may
                // follow.
                if (j < words.size() && words.at(j) == QLatin1String(","))
                    ++j;
                else
                    break;
            }
        }
    }
    currentPath = savedPath;
}

QString HdlCircuitReader::connectionMessage(const QString& text, const NetlistModule* parent,
                                            const QString& instance, const QStringList& more) const
{
    // The file, module and instance fill places 1 to 3 of every such message, so the entries of
    // more start at place 4.
    return MessageLog::fill(text, QStringList{moduleFileName(parent), parent->name, instance} + more);
}

// Returns pairs of a port bit of child and the parent net joined to it. Tokens are first gathered
// into connections, then each connection is resolved to bits and the widths are compared. An error
// logged here makes the result empty, so no instance is left half connected.
QList<QPair<QString, QString>> HdlCircuitReader::evaluateConnections(const QString& text, const QString& instanceName,
                                                                     NetlistModule* child, NetlistModule* parent)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    auto message = [&](const QString& pattern, const QStringList& more = {}) {
        return connectionMessage(pattern, parent, instanceName, more);
    };
    QList<QPair<QString, QString>> none;

    // Tokens without the enclosing parentheses; bit selects joined to their
    // names (an escaped name keeps a blank before them). Commas stay: they
    // count the positions of a positional list.
    QStringList tokens = tokenizeWithOperators(text);
    // Removes the outer parentheses supplied by the caller. After this, a remaining ")" closes a
    // named connection.
    if (tokens.size() >= 2) {
        tokens.removeFirst();
        tokens.removeLast();
    } else {
        tokens.clear();
    }
    // Index of the name that a following "[" belongs to, or -1 when the previous token was neither
    // a name nor its select.
    int start = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (isIdentifier(t)) {
            start = i;
        } else if (t == QLatin1String("[") && start >= 0) {
            QString joined = tokens.at(start);
            // The blank is added once, before the first select; a second select finds it already
            // there.
            if (joined.startsWith(QLatin1Char('\\')) && !joined.contains(QLatin1Char(' ')))
                joined += QLatin1Char(' ');
            int k = i;
            while (k < tokens.size()) {
                joined += tokens.at(k);
                if (tokens.at(k++) == QLatin1String("]"))
                    break;
            }
            // The tokens a, [, 3, :, 0, ] become the single token "a[3:0]". An unclosed bracket
            // takes in all tokens up to the end.
            tokens[start] = joined;
            tokens.erase(tokens.begin() + i, tokens.begin() + k);
            // Erasing moved the next token to index i, so i must be looked at again. As start is
            // kept, a second select such as in "a[1][0]" joins the same name.
            --i;
        } else {
            start = -1;
        }
    }

    // Connections in the order of their closing parentheses.
    QList<Connection> connections;
    Connection current;
    // expectPort is set by "." and makes the next name the port instead of a value. The other two
    // flags together reveal a list that mixes both styles.
    bool named = false, positionalInNamed = false, expectPort = false;
    int position = 0;
    // An open brace group. The field first is the index in current.values where its items begin,
    // and closes is the number of "}" still due: 2 for a replication, 1 for a plain group.
    struct Brace {
        bool replication;
        qint64 count;
        int first;
        int closes;
    };
    QVector<Brace> braces;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (t == QLatin1String(",")) {
            // Commas inside braces separate bits, not positions: "{a,b}, c" gives the positions 0,
            // 0, 1.
            if (braces.isEmpty())
                ++position;
            continue;
        }
        if (t == QLatin1String(".")) {
            named = true;
            expectPort = true;
            continue;
        }
        if (t == QLatin1String("{")) {
            // Recognizes "{2{" as one opening; the number and second brace are skipped so that 2
            // is not gathered as a value. A count that is no integer becomes -1 and is refused at
            // the close.
            if (i + 2 < tokens.size() && isNumberToken(tokens.at(i + 1)) && tokens.at(i + 2) == QLatin1String("{")) {
                const NetlistValue count(tokens.at(i + 1));
                braces.append({true, count.kind == NetlistValue::Integer ? count.value : -1, current.values.size(), 2});
                i += 2;
            } else {
                braces.append({false, 1, current.values.size(), 1});
            }
            continue;
        }
        if (t == QLatin1String("}")) {
            if (braces.isEmpty())
                continue;
            Brace& brace = braces.last();
            // The first "}" of "{2{a,b}}" lowers closes from 2 to 1; the second one triggers the
            // repetition.
            if (--brace.closes > 0)
                continue;
            if (brace.replication) {
                // The items are copied before they are erased. With values x, a, b, first = 1 and
                // count = 2, the result is x, a, b, a, b; a count of 0 leaves just x.
                const QList<NetlistValue> items = current.values.mid(brace.first);
                const QStringList sources = current.sources.mid(brace.first);
                const QVector<int> positions = current.positions.mid(brace.first);
                // Keeps a huge count from filling memory. qMax makes the count itself subject to
                // the limit even when the group holds no items.
                if (brace.count < 0 || brace.count * qMax(1, items.size()) > maxExpandedBusBits)
                    current.badExpression = QLatin1Char('{') + QString::number(brace.count) + QStringLiteral("{...}}");
                else {
                    current.values.erase(current.values.begin() + brace.first, current.values.end());
                    current.sources.erase(current.sources.begin() + brace.first, current.sources.end());
                    current.positions.erase(current.positions.begin() + brace.first, current.positions.end());
                    for (qint64 r = 0; r < brace.count; ++r) {
                        current.values += items;
                        current.sources += sources;
                        current.positions += positions;
                    }
                }
            }
            braces.removeLast();
            continue;
        }
        if (isOperatorToken(t)) {
            // Kept for the error text: "a + b" gives "+b". A later operator replaces an earlier
            // one.
            current.badExpression = t + (i + 1 < tokens.size() ? tokens.at(i + 1) : QString());
            continue;
        }
        const NetlistValue v(t);
        if (v.kind == NetlistValue::Name || v.kind == NetlistValue::Integer || v.kind == NetlistValue::Real) {
            if (expectPort) {
                current.port = t;
                expectPort = false;
            } else {
                current.values.append(v);
                current.sources.append(t);
                current.positions.append(position);
                // A value met while no port is set, such as y in ".a(x), y". Plain positional
                // lists set this too, which is why it is tested together with named.
                if (current.port.isEmpty())
                    positionalInNamed = true;
            }
        }
        // Ends a named connection. An empty one such as ".q()" gives a warning and is left out, so
        // the port stays unconnected without failing the instance.
        if (t == QLatin1String(")")) {
            if (current.values.isEmpty() && current.badExpression.isEmpty())
                log.addWarning(message(texts.Warning_123TheInstancePort4HasNoConnections, {current.port}));
            else
                connections.append(current);
            current = Connection();
            braces.clear();
            expectPort = false;
        }
    }
    // A positional list has no ")" left to close it, so it is added here.
    if (!current.values.isEmpty() || !current.badExpression.isEmpty())
        connections.append(current);
    if (named && positionalInNamed) {
        log.addError(message(texts.Error_123MixedConnectionTypes));
        return none;
    }

    if (connections.isEmpty()) {
        // Also reached when every named port was empty. A module without ports needs no
        // connections, hence no warning.
        if (!child->ports.isEmpty())
            log.addWarning(message(texts.Warning_123TheInstanceHasNoConnections));
        return none;
    }

    // The bits of a name in the parent: a signal, or a parameter's constant
    // bits (an unsized one as wide as `fitWidth`), or an error.
    auto signalBits = [&](const QString& source, int fitWidth, const ModulePort* port, QStringList* bits) {
        // Adds the bits to the end of the list, so successive calls build up a concatenation. On
        // false the error is already logged and the caller just returns.
        const SignalSelection selection = parseSelection(source);
        const QString name = signalName(selection.name);
        // Signals are looked up first, so a signal hides a parameter of the same name.
        ModulePort* signal = parent->findSignal(name);
        if (!signal) {
            const HdlParam* param = parameterOf(parent, name);
            if (!param) {
                log.addError(message(texts.Error_123CantFindSignal4, {name}));
                return false;
            }
            // An output cannot drive a constant. port is null when a positional list has more
            // positions than child has ports.
            if (port && port->type == OUTPUT_PORT) {
                log.addError(message(texts.Error_123ConstantValue4CannotBeAssignedToOutputPort5, {source, port->name}));
                return false;
            }
            QStringList nets;
            if (!constantBits(param->value, param->busRange, selection.ranges, fitWidth, parent, &nets)) {
                log.addError(message(texts.Error_123CannotConvert4ToSignals, {source}));
                return false;
            }
            *bits += nets;
            return true;
        }
        bool ok = false;
        *bits += bitNames(*signal, selection.ranges, &ok);
        if (!ok) {
            log.addError(message(texts.Error_123IncorrectSizeOfSignal4, {name}));
            return false;
        }
        return true;
    };

    QList<QPair<QString, QString>> pairs;
    // With mixed lists already refused, an empty port here means a positional list, held in this
    // first connection.
    if (connections.first().port.isEmpty()) {
        const Connection& c = connections.first();
        if (!c.badExpression.isEmpty()) {
            log.addError(message(texts.Error_123CannotConvert4ToSignals, {c.badExpression}));
            return none;
        }
        // The bits of all ports form one flat run in port order, and the signal bits another.
        // Ports of 4 and 1 bits need 5 signal bits in total.
        QStringList portBits;
        QVector<int> portWidths;
        for (const ModulePort* port : qAsConst(child->ports)) {
            bool ok = false;
            const QStringList bits = bitNames(*port, {}, &ok);
            portBits += bits;
            portWidths << bits.size();
        }
        QStringList actualBits;
        for (int v = 0; v < c.values.size(); ++v) {
            const NetlistValue& value = c.values.at(v);
            // Literal numbers are refused in a positional list; a constant gets in through a
            // parameter's name.
            if (value.kind != NetlistValue::Name) {
                log.addError(message(texts.Error_123CannotConvert4ToSignals, {value.text}));
                return none;
            }
            // A constant alone in its position is as wide as its port.
            const int p = c.positions.at(v);
            // In "{P,a}, b" the positions are 0, 0, 1, so P is not alone and gets no width to fit
            // (-1). Repeated values share their position and so do not count as alone either.
            const bool alone = c.positions.count(p) == 1;
            const ModulePort* port = p < child->ports.size() ? child->ports.at(p) : nullptr;
            if (!signalBits(c.sources.at(v), alone && port ? portWidths.at(p) : -1, port, &actualBits))
                return none;
        }
        if (portBits.size() != actualBits.size()) {
            log.addError(message(texts.Error_123TheSizeOfPorts4DoesNotMatchTheSizeOfSignals5,
                                     {QString::number(portBits.size()), QString::number(actualBits.size())}));
            return none;
        }
        for (int i = 0; i < portBits.size(); ++i)
            pairs.append({portBits.at(i), actualBits.at(i)});
        return pairs;
    }

    for (const Connection& c : qAsConst(connections)) {
        QStringList expressionTexts;
        for (const NetlistValue& value : c.values)
            expressionTexts << value.text;
        if (!c.badExpression.isEmpty()) {
            log.addError(message(texts.Error_123CannotConvert4ToSignals, {c.badExpression}));
            return none;
        }
        // The port may carry a select: ".d[1:0](x)" connects just those bits, and the width check
        // below counts 2.
        const SignalSelection selection = parseSelection(c.port);
        const QString portName = signalName(selection.name);
        ModulePort* port = child->findPort(portName);
        if (!port) {
            log.addError(message(texts.Error_123CantFindPort4, {portName}));
            return none;
        }
        bool ok = false;
        const QStringList portBits = bitNames(*port, selection.ranges, &ok);
        if (!ok) {
            log.addError(message(texts.Error_123IncorrectSizeOfPort4, {portName}));
            return none;
        }
        // An unsized constant alone in a connection is as wide as the port.
        const int fitWidth = c.values.size() == 1 ? portBits.size() : -1;
        QStringList actualBits;
        for (int v = 0; v < c.values.size(); ++v) {
            const NetlistValue& value = c.values.at(v);
            // Literals are turned into constant nets here; names go through signalBits, which
            // handles signals and parameters.
            if (value.kind == NetlistValue::Integer || value.kind == NetlistValue::Real) {
                if (port->type == OUTPUT_PORT) {
                    log.addError(message(texts.Error_123ConstantValue4CannotBeAssignedToOutputPort5,
                                             {value.text, port->name}));
                    return none;
                }
                if (value.kind == NetlistValue::Real) {
                    log.addError(message(texts.Error_123CannotConvert4ToSignals, {value.text}));
                    return none;
                }
                QStringList nets = constantNets(value);
                // A negative width marks an unsized literal. If it stands alone it is fitted to
                // the port; a failure clears nets, which leads to the error below.
                if (value.width < 0 && fitWidth > 0 && !constantBits(value.text, QString(), {}, fitWidth, parent, &nets))
                    nets.clear();
                // A literal with a written width of 2 or more must give exactly that many nets, so
                // a width of 4 with any other number of nets is refused.
                if (nets.isEmpty() || (value.width >= 2 && nets.size() != value.width)) {
                    log.addError(message(texts.Error_123CannotConvert4ToSignalsOnlySingleBitValuesCanBeUsed,
                                             {value.text}));
                    return none;
                }
                actualBits += nets;
                continue;
            }
            if (!signalBits(c.sources.at(v), fitWidth, port, &actualBits))
                return none;
        }
        // A 4-bit port connected to "{a,b}" with single-bit a and b compares 4 with 2 and fails;
        // widths are neither padded nor cut.
        if (portBits.size() != actualBits.size()) {
            log.addError(message(texts.Error_123TheSizeOfPort45DoesNotMatchTheSizeOfSignal67,
                                     {c.port, QString::number(portBits.size()),
                                      expressionTexts.join(QStringLiteral(", ")), QString::number(actualBits.size())}));
            return none;
        }
        // The sizes are equal here, so one index serves both lists: the first bit of the port
        // selection joins the first bit of the values, and so on.
        for (int i = 0; i < portBits.size(); ++i)
            pairs.append({portBits.at(i), actualBits.at(i)});
    }
    return pairs;
}
