#pragma once

#include "flow/SynthesisScriptGenerator.h"
#include "flow/SynthesisScriptInputs.h"

#include <QVector>

// Fills a ".sc" template: conditions keep or drop a line, placeholders take
// project values, repeaters copy a line once per item of a list. A value is
// written for where its placeholder stands in the template's line: outside
// quotes and braces it is quoted for the tool's script language when it
// holds blanks or special characters; inside the template's own "..." or
// {...} it goes as it is. A value that cannot be written there (a line
// break, another control character, a double quote outside braces, braces
// that do not pair inside braces, one that needs quotes inside a word,
// where quotes group nothing) is refused.
class ScriptTemplateFiller
{
public:
    // Where a placeholder stands in its template line: outside quotes and
    // braces at a word's start (Bare) or after other characters of the word
    // (InWord), inside "..." or inside {...}.
    enum class Context { Bare, InWord, Quoted, Braced };

    explicit ScriptTemplateFiller(const SynthesisScriptInputs& inputs, const QStringList& clkList = QStringList());

    // The script text of a whole template (lines keep their line ends).
    QString fill(const QString& templateText) const;
    // One template line with its line end; empty when the line is dropped.
    QString fillLine(QString line) const;

    // `value` as one word of the script: unchanged when plain, in double
    // quotes when it holds white space or one of ; # $ [ ] { } \.
    // Throws std::runtime_error for control characters and double quotes.
    static QString quoteWord(const QString& value);
    // `value` for a placeholder standing `where`: quoteWord's word when
    // bare, else as it is. Throws std::runtime_error, naming the value,
    // where it cannot stand as it is (inside a word: when it needs quotes).
    static QString wordFor(const QString& value, Context where);

private:
    const SynthesisScriptInputs& in;
    QStringList clocks;
};

class ScSynthesisScriptGenerator : public SynthesisScriptGenerator
{
public:
    using SynthesisScriptGenerator::SynthesisScriptGenerator;

    // Empty when the script file cannot be written; throws when the
    // template cannot be read or a value cannot be written into the script.
    QString generate(const QStringList& clkList, const QStringList& additionalOptions,
                     bool useCustomSynthesisOrder) override;
};
