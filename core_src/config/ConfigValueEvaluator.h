#pragma once

#include <QString>

// What configuration records need of the expression language: the value of
// a configuration entry, with its references resolved. Records receive it
// explicitly when they read their lines; without one they keep the values
// as written.
class ConfigValueEvaluator
{
public:
    virtual ~ConfigValueEvaluator() = default;
    // The evaluated value; an empty result gives `raw`.
    virtual QString evaluateWithFallback(const QString& raw) = 0;
};

// `raw` evaluated by `evaluator`, or `raw` itself without one.
inline QString evaluateConfigValue(ConfigValueEvaluator* evaluator, const QString& raw)
{
    return evaluator ? evaluator->evaluateWithFallback(raw) : raw;
}
