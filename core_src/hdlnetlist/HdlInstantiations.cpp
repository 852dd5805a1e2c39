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

using NetlistText::closingWord;
using NetlistText::isNameWord;
using NetlistText::plainName;

namespace {

// A name without the backslash of an escaped name; the bit selects stay.
QString signalName(const QString& name)
{
    return plainName(name);
}

struct Connection {
    QString port;
    QList<NetlistValue> values;
    QStringList sources;   // each value's token as written
    QString badExpression; // an expression with an operator, when one was met
};

bool isOperatorToken(const QString& token)
{
    if (token.size() != 1)
        return false;
    static const QString delimiters = QStringLiteral("(),.:;[]{}");
    const QChar c = token.at(0);
    return !delimiters.contains(c) && !c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('\'')
           && c != QLatin1Char('"') && c != QLatin1Char('\\');
}

} // namespace

void HdlCircuitReader::collectVerilogInstantiations(const QStringList& paths)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    NetlistModule* current = nullptr;
    for (const QString& path : paths) {
        QString text, error;
        if (!NetlistText::readFile(path, &text, &error))
            continue;
        currentPath = path;
        for (const NetlistText::Statement& statement : NetlistText::verilogStatements(text)) {
            QStringList words = NetlistText::verilogWords(statement.text);
            if (words.contains(QStringLiteral("endmodule"))) {
                words.removeAll(QStringLiteral("endmodule"));
                current = nullptr;
            }
            int moduleWord = words.indexOf(QStringLiteral("module"));
            if (moduleWord < 0)
                moduleWord = words.indexOf(QStringLiteral("macromodule"));
            if (moduleWord >= 0) {
                current = moduleWord + 1 < words.size() ? findModuleByName(plainName(words.at(moduleWord + 1)))
                                                        : nullptr;
                continue;
            }
            if (!current)
                continue;
            for (int i = 0; i + 2 < words.size(); ++i) {
                if (!isNameWord(words.at(i)))
                    continue;
                NetlistModule* child = findModuleByName(plainName(words.at(i)));
                if (!child)
                    continue;
                int j = i + 1;
                if (words.at(j) == QLatin1String("#")) {
                    // A parameter override: the instance follows it.
                    const int close = j + 1 < words.size() && words.at(j + 1) == QLatin1String("(")
                                          ? closingWord(words, j + 1) : -1;
                    if (close < 0)
                        continue;
                    j = close + 1;
                }
                // One or more instances "name (connections)", separated by commas.
                while (j + 1 < words.size() && isNameWord(words.at(j)) && words.at(j + 1) == QLatin1String("(")) {
                    const int close = closingWord(words, j + 1);
                    if (close < 0)
                        break;
                    const QString instanceName = plainName(words.at(j));
                    const QString connectionText = words.mid(j + 1, close - j).join(QLatin1Char(' '));
                    const QList<QPair<QString, QString>> pairs =
                        evaluateConnections(connectionText, instanceName, child, current);
                    if (!current->children.contains(child))
                        current->children << child;
                    for (const ModuleInstantiation& known : current->childInstances.values(child))
                        if (known.instanceName == instanceName)
                            log.addError(connectionMessage(texts.Error_123ModuleName3IsAlreadyUsed, current, instanceName));
                    ModuleInstantiation instantiation;
                    instantiation.moduleName = plainName(words.at(i));
                    instantiation.instanceName = instanceName;
                    instantiation.connections = pairs;
                    current->childInstances.insert(child, instantiation);
                    i = close;
                    j = close + 1;
                    if (j < words.size() && words.at(j) == QLatin1String(","))
                        ++j;
                    else
                        break;
                }
            }
        }
    }
}

QString HdlCircuitReader::connectionMessage(const QString& text, const NetlistModule* parent,
                                            const QString& instance, const QStringList& more) const
{
    return MessageLog::fill(text, QStringList{moduleFileName(parent), parent->name, instance} + more);
}

QList<QPair<QString, QString>> HdlCircuitReader::evaluateConnections(const QString& text, const QString& instanceName,
                                                                     NetlistModule* child, NetlistModule* parent)
{
    const LocaleMessages& texts = programData->getLocale()->messages;
    auto message = [&](const QString& pattern, const QStringList& more = {}) {
        return connectionMessage(pattern, parent, instanceName, more);
    };
    QList<QPair<QString, QString>> none;

    // Tokens without the enclosing parentheses and the commas; bit selects
    // joined to their names (an escaped name keeps a blank before them).
    QStringList tokens = tokenizeWithOperators(text);
    if (tokens.size() >= 2) {
        tokens.removeFirst();
        tokens.removeLast();
    } else {
        tokens.clear();
    }
    tokens.removeAll(QStringLiteral(","));
    int start = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (isIdentifier(t)) {
            start = i;
        } else if (t == QLatin1String("[") && start >= 0) {
            QString joined = tokens.at(start);
            if (joined.startsWith(QLatin1Char('\\')) && !joined.contains(QLatin1Char(' ')))
                joined += QLatin1Char(' ');
            int k = i;
            while (k < tokens.size()) {
                joined += tokens.at(k);
                if (tokens.at(k++) == QLatin1String("]"))
                    break;
            }
            tokens[start] = joined;
            tokens.erase(tokens.begin() + i, tokens.begin() + k);
            --i;
        } else {
            start = -1;
        }
    }

    // Connections in the order of their closing parentheses.
    QList<Connection> connections;
    Connection current;
    bool named = false, positionalInNamed = false, expectPort = false;
    struct Brace {
        bool replication;
        qint64 count;
        int first;
        int closes;
    };
    QVector<Brace> braces;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (t == QLatin1String(".")) {
            named = true;
            expectPort = true;
            continue;
        }
        if (t == QLatin1String("{")) {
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
            if (--brace.closes > 0)
                continue;
            if (brace.replication) {
                const QList<NetlistValue> items = current.values.mid(brace.first);
                const QStringList sources = current.sources.mid(brace.first);
                if (brace.count < 0 || brace.count * qMax(1, items.size()) > maxExpandedBusBits)
                    current.badExpression = QLatin1Char('{') + QString::number(brace.count) + QStringLiteral("{...}}");
                else {
                    current.values.erase(current.values.begin() + brace.first, current.values.end());
                    current.sources.erase(current.sources.begin() + brace.first, current.sources.end());
                    for (qint64 r = 0; r < brace.count; ++r) {
                        current.values += items;
                        current.sources += sources;
                    }
                }
            }
            braces.removeLast();
            continue;
        }
        if (isOperatorToken(t)) {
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
                if (current.port.isEmpty())
                    positionalInNamed = true;
            }
        }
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
    if (!current.values.isEmpty() || !current.badExpression.isEmpty())
        connections.append(current);
    if (named && positionalInNamed) {
        log.addError(message(texts.Error_123MixedConnectionTypes));
        return none;
    }

    if (connections.isEmpty()) {
        if (!child->ports.isEmpty())
            log.addWarning(message(texts.Warning_123TheInstanceHasNoConnections));
        return none;
    }

    // The bits of a name in the parent, or an error.
    auto signalBits = [&](const QString& source, QStringList* bits) {
        const SignalSelection selection = parseSelection(source);
        const QString name = signalName(selection.name);
        ModulePort* signal = parent->findSignal(name);
        if (!signal) {
            log.addError(message(texts.Error_123CantFindSignal4, {name}));
            return false;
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
    if (connections.first().port.isEmpty()) {
        const Connection& c = connections.first();
        if (!c.badExpression.isEmpty()) {
            log.addError(message(texts.Error_123CannotConvert4ToSignals, {c.badExpression}));
            return none;
        }
        QStringList portBits;
        for (const ModulePort* port : qAsConst(child->ports)) {
            bool ok = false;
            portBits += bitNames(*port, {}, &ok);
        }
        QStringList actualBits;
        for (int v = 0; v < c.values.size(); ++v) {
            const NetlistValue& value = c.values.at(v);
            if (value.kind != NetlistValue::Name) {
                log.addError(message(texts.Error_123CannotConvert4ToSignals, {value.text}));
                return none;
            }
            if (!signalBits(c.sources.at(v), &actualBits))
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
        QStringList actualBits;
        for (int v = 0; v < c.values.size(); ++v) {
            const NetlistValue& value = c.values.at(v);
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
                const QStringList nets = constantNets(value);
                if (nets.isEmpty() || (value.width >= 2 && nets.size() != value.width)) {
                    log.addError(message(texts.Error_123CannotConvert4ToSignalsOnlySingleBitValuesCanBeUsed,
                                             {value.text}));
                    return none;
                }
                actualBits += nets;
                continue;
            }
            if (!signalBits(c.sources.at(v), &actualBits))
                return none;
        }
        if (portBits.size() != actualBits.size()) {
            log.addError(message(texts.Error_123TheSizeOfPort45DoesNotMatchTheSizeOfSignal67,
                                     {c.port, QString::number(portBits.size()),
                                      expressionTexts.join(QStringLiteral(", ")), QString::number(actualBits.size())}));
            return none;
        }
        for (int i = 0; i < portBits.size(); ++i)
            pairs.append({portBits.at(i), actualBits.at(i)});
    }
    return pairs;
}
