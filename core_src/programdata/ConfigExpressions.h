#pragma once

#include "config/ConfigReference.h"
#include "config/ConfigValueEvaluator.h"
#include "foundation/Enums.h"

#include <QString>
#include <QStringList>

class CompilerData;
class ExternalToolData;
class KelProjectChip;
class KelProjectData;
class ProgramData;
class SubDirectory;
class ToolOption;

// The configuration expression language: "$"-references to fields of the
// program, the configuration, its records and the open project, list and
// arithmetic operators, and integer expressions for bus bounds. Reads and
// writes the fields of the program data it is built on.
class ConfigExpressions : public ConfigValueEvaluator
{
public:
    explicit ConfigExpressions(ProgramData& model) : model(model) {}

    QString evaluateConfigString(const QString& str);
    // Evaluates a configuration value; an empty result falls back to `raw`.
    QString evaluateWithFallback(const QString& raw) override;
    // Integer value of an arithmetic expression (bus bounds); `*error` tells
    // whether it failed.
    int calculateValue(const QString& str, bool* error);
    ConfigReference checkValue(const ConfigReference& refPair);

    QString getValue(const QString& var);
    void setValue(const QString& var, const QString& val);
    ConfigReference getReference(const QString& var, bool first);
    ConfigReference getProgramReference(const QString& var);
    ConfigReference getConfigReference(const QString& var);
    ConfigReference getProjectReference(const QString& var);
    ConfigReference getKelProjectReference(const QString& var, KelProjectData* data);
    ConfigReference getChipReference(const QString& var, KelProjectChip* chip);
    ConfigReference getSubDirectoryReference(const QString& var, SubDirectory* data);
    ConfigReference getToolReference(const QString& var, ExternalToolData* data);
    ConfigReference getCompilerReference(const QString& var, CompilerData* data);
    ConfigReference getOptionReference(const QString& var, void* data, OptionParent par, ToolOption* option);

    // The tokens of a configuration expression.
    static QStringList spitStringToConfigTokens(const QString& evalString);

private:
    static bool tokenIsList(const QString& val);
    static bool tokenIsNumber(const QString& val);
    static bool tokenIsNumbersList(const QString& val);
    static bool tokenIsOperator(const QString& val);
    QStringList evaluateStoredExpression(const QString& expression);
    bool applyOperator(QString& op, QString& prevValue, const QString& value, bool curIsNumber,
                       bool curIsList);
    // Resolution guard: one top-level evaluation may nest references only so
    // deep and read only so many; a reference that is read again while it is
    // being read (a cycle) fails the whole evaluation.
    bool enterEvaluation();
    QString leaveEvaluation(const QString& result);

    ProgramData& model;
    // State of the running evaluation (see enterEvaluation).
    int evalDepth = 0;
    int evalReads = 0;
    qint64 evalWork = 0;
    bool evalFailed = false;
    QStringList evalStack;
};
