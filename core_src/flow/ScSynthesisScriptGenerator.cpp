/*
 * Turns a ".sc" template into the text of a synthesis script. The generator gathers the project's
 * values, reads the template, has the filler work through it and saves the result, so a refused
 * value throws before the script file is touched. The filler takes one line at a time: conditions
 * may drop it, placeholders are swapped for numbered markers, and the real values go in at the
 * end. That state lives for one line, so a missing value drops its own line and no other. Project
 * values are quoted, accepted or refused by where their placeholder stands.
 */
#include "flow/ScSynthesisScriptGenerator.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>

namespace {

// The largest script template read.
constexpr qint64 kMaxTemplateBytes = 64 * 1024 * 1024;

// Inserted values stand in the line as private-use markers until the line
// is done, so no later step reads placeholders or "%I%" inside a value.
const QChar markOpen(0xE000);
const QChar markClose(0xE001);

using Context = ScriptTemplateFiller::Context;

// The line under work together with the values taken out of it. Markers in the line are indexes
// into values, so that list may only grow while the line lives; removing or reordering an entry
// would make markers resolve to the wrong text.
class LineState
{
public:
    QString line;
    int errors = 0;
    QStringList values;

    // Stores the value and returns its marker: the third value stored becomes U+E000, "2", U+E001.
    // That text matches no placeholder, so later replacements pass over it.
    QString mark(const QString& value)
    {
        values << value;
        return markOpen + QString::number(values.size() - 1) + markClose;
    }

    // `text` with every `key` replaced by the marked value that `value`
    // gives for where the key stands in the template's line: outside quotes
    // and braces at the start of a word or inside one, inside a "..."
    // stretch, or inside a {...} group. A backslash takes the next
    // character as it is (a key after it is still the key, as in
    // C:\lib\%LIBRARY_DIR%, inside the word); each line starts bare.
    QString replaced(const QString& text, const QString& key, const std::function<QString(Context)>& value)
    {
        QString out;
        out.reserve(text.size());
        Context where = Context::Bare;
        bool inWord = false;
        int depth = 0;
        bool escaped = false;
        for (int i = 0; i < text.size(); ++i) {
            if (text.midRef(i, key.size()) == key) {
                // In quotes or braces the group decides, and inWord matters only outside them. In
                // -I%LIBRARY_DIR% the "I" has set inWord, so the context is InWord; after a blank
                // it is Bare.
                out += mark(value(where == Context::Bare && inWord ? Context::InWord : where));
                i += key.size() - 1;
                escaped = false;
                inWord = true;
                continue;
            }
            const QChar c = text.at(i);
            out += c;
            if (escaped) {
                escaped = false;
                // A backslash and a line end are a blank.
                inWord = c != QLatin1Char('\n');
            } else if (c == QLatin1Char('\\')) {
                escaped = true;
            } else if (c == QLatin1Char('\n')) {
                where = Context::Bare;
                // A repeated line already holds several lines, and an open quote in one copy must
                // not reach into the next.
                inWord = false;
                depth = 0;
            } else if (where == Context::Bare) {
                // Quotes and braces group only at the start of a word.
                const bool started = inWord;
                // Opening a group sets this as well, so in "a"b the b counts as inside the word.
                inWord = !(c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(';'));
                if (c == QLatin1Char('"') && !started) {
                    where = Context::Quoted;
                } else if (c == QLatin1Char('{') && !started) {
                    where = Context::Braced;
                    depth = 1;
                }
            } else if (where == Context::Quoted) {
                if (c == QLatin1Char('"'))
                    where = Context::Bare;
            } else if (c == QLatin1Char('{')) {
                // Nested braces are counted, so in {a {b} %TOP_MODULE%} the placeholder is still
                // Braced: depth goes 1, 2, 1.
                ++depth;
            } else if (c == QLatin1Char('}') && --depth == 0) {
                where = Context::Bare;
            }
        }
        return out;
    }

    void replace(const QString& key, const std::function<QString(Context)>& value)
    {
        line = replaced(line, key, value);
    }

    // The template's own marker characters become values too.
    void start(const QString& text)
    {
        if (!text.contains(markOpen)) {
            line = text;
            return;
        }
        for (const QChar c : text)
            line += c == markOpen ? mark(QString(c)) : QString(c);
    }

    // Puts the values back in one pass from left to right. Inserted text is not scanned again, so
    // a value that contains marker characters or a placeholder comes out literally.
    QString resolved() const
    {
        QString out;
        out.reserve(line.size());
        for (int i = 0; i < line.size(); ++i) {
            const int end = line.at(i) == markOpen ? line.indexOf(markClose, i) : -1;
            bool ok = false;
            const int index = end < 0 ? -1 : line.mid(i + 1, end - i - 1).toInt(&ok);
            if (ok && index >= 0 && index < values.size()) {
                out += values.at(index);
                i = end;
            } else {
                out += line.at(i);
            }
        }
        return out;
    }
};

// Joins the items with single blanks, each made a word by itself. After -I, the items a and b give
// -Ia b: the first must do without quotes, while the second may be quoted. With spaceAfterEach the
// text also ends in a blank.
QString joinWords(const QStringList& items, Context where, bool spaceAfterEach)
{
    QString out;
    for (int i = 0; i < items.size(); ++i) {
        // Only the first item continues a word.
        out += ScriptTemplateFiller::wordFor(items.at(i), i > 0 && where == Context::InWord ? Context::Bare : where);
        if (spaceAfterEach || i + 1 < items.size())
            out += QLatin1Char(' ');
    }
    return out;
}

// Both texts go through one arg call, which fills %1 and %2 together, so a "%2" within the value
// is not taken for a place to fill.
[[noreturn]] void refuse(const QString& value, const QString& why = QString())
{
    throw std::runtime_error(QStringLiteral("ERROR: cannot write \"%1\" into the synthesis script%2")
                                 .arg(value, why.isEmpty() ? QString() : QStringLiteral(": ") + why)
                                 .toStdString());
}

// Tab is let through here, and quoteWord then quotes it as white space. Line breaks are control
// characters, and one inside a value would end the script line early.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
}

// A relative program path is taken from the application's folder, not the current directory. Links
// in the folder are resolved, but a link that is the program itself is not followed. The result is
// empty when the folder does not exist.
QString toolDirectory(const QString& execPath)
{
    QString exec = execPath;
    if (QFileInfo(exec).isRelative())
        exec = QCoreApplication::applicationDirPath() + QLatin1Char('/') + exec;
    return QFileInfo(QFileInfo(exec).absolutePath()).canonicalFilePath();
}

} // namespace

// Keeps a reference to inputs, which must outlive the filler, but its own copy of the clock list.
ScriptTemplateFiller::ScriptTemplateFiller(const SynthesisScriptInputs& inputs, const QStringList& clkList)
    : in(inputs), clocks(clkList)
{
}

// An empty value comes back empty, not as a pair of quotes. A double quote is refused, not
// escaped: a b becomes "a b", but a"b throws.
QString ScriptTemplateFiller::quoteWord(const QString& value)
{
    bool quote = false;
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || isControl(c))
            refuse(value);
        if (c.isSpace() || QStringLiteral(";#$[]{}\\").contains(c))
            quote = true;
    }
    return quote ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

QString ScriptTemplateFiller::wordFor(const QString& value, Context where)
{
    if (where == Context::Bare)
        return quoteWord(value);
    // quoteWord serves as the test: it returns the value unchanged when no quotes are needed, and
    // throws by itself for characters it refuses. The value lib1 passes, my lib does not.
    if (where == Context::InWord) {
        // Quotes would group nothing there.
        if (quoteWord(value) != value)
            refuse(value, QStringLiteral("inside a word it cannot be quoted (put the whole word in quotes)"));
        return value;
    }
    if (where == Context::Quoted) {
        // What this generator's own quotes hold: the same text as a bare
        // placeholder's value in quotes.
        for (const QChar c : value)
            if (c == QLatin1Char('"') || isControl(c))
                refuse(value);
        return value;
    }
    // Inside braces a value stands as it is only when its braces pair and
    // no backslash escapes the group's closing brace.
    int depth = 0;
    // An escaped brace is left out of the count, so a\{ passes with depth 0.
    bool escaped = false;
    for (const QChar c : value) {
        if (isControl(c))
            refuse(value);
        if (escaped) {
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}') && --depth < 0) {
            // Stops with depth at -1, which the check below refuses. Without this, }a{ would end
            // at 0 and pass, though its first brace closes the template's group.
            break;
        }
    }
    if (depth != 0)
        refuse(value, QStringLiteral("inside braces its braces must pair"));
    if (escaped)
        refuse(value, QStringLiteral("inside braces it must not end in a backslash"));
    return value;
}

QString ScriptTemplateFiller::fill(const QString& templateText) const
{
    QString out;
    int start = 0;
    while (start < templateText.size()) {
        int end = templateText.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? templateText.size() : end + 1;
        QString line = templateText.mid(start, end - start);
        // Only the line feed is kept: LineState resets at "\n", and a backslash before CR LF would
        // otherwise escape the CR instead of the line end.
        if (line.endsWith(QLatin1String("\r\n")))
            line.remove(line.size() - 2, 1);
        out += fillLine(line);
        start = end;
    }
    return out;
}

// What is inserted before a repeater is carried into each copy by its marker, and what comes later
// is replaced in all copies at once. Two repeaters on one line multiply: 3 files and 2 clocks give
// 6 copies.
QString ScriptTemplateFiller::fillLine(QString text) const
{
    LineState s;
    s.start(text);

    // Conditions, before any value is inserted.
    auto condition = [&s](const QString& marker, bool holds) {
        if (!s.line.contains(marker))
            return true;
        if (!holds)
            return false;
        s.line.remove(marker);
        return true;
    };
    if (!condition(QStringLiteral("%IF_LUT_MODE%"), in.flow == LUT)
        || !condition(QStringLiteral("%IF_LIB_MODE%"), in.flow == LIB))
        return QString();
    // \w+ takes letters, digits and underscores only, so a condition naming a core with a hyphen
    // does not match and stays in the line as text.
    static const QRegularExpression anyCore(QStringLiteral("(%IF_CORE_NAME\\s*((==)|(!=))\\s*\\w+%)"));
    static const QRegularExpression equalCore(QStringLiteral("%IF_CORE_NAME\\s*==\\s*(\\w+)%"));
    static const QRegularExpression otherCore(QStringLiteral("%IF_CORE_NAME\\s*!=\\s*(\\w+)%"));
    if (anyCore.match(s.line).hasMatch()) {
        const QRegularExpressionMatch eq = equalCore.match(s.line);
        if (eq.hasMatch()) {
            if (eq.captured(1) != in.coreName)
                return QString();
            s.line.remove(equalCore);
        } else {
            if (otherCore.match(s.line).captured(1) == in.coreName)
                return QString();
            s.line.remove(otherCore);
        }
    }
    if (!condition(QStringLiteral("%IF_VHDL_N%"), !in.vhdl.isEmpty()))
        return QString();

    // An empty value is counted, not inserted, and the count drops the line at the end. Without a
    // PVT, for instance, pvtName is empty and a line with %PVT_NAME% is left out.
    auto single = [&s](const char* placeholder, const QString& v) {
        const QString key = QLatin1String(placeholder);
        if (!s.line.contains(key))
            return;
        if (v.isEmpty())
            ++s.errors;
        else
            s.replace(key, [&v](Context where) { return wordFor(v, where); });
    };
    // A single empty item joins to nothing and counts as missing, but with spaceAfterEach it still
    // gives a blank, so the line is kept.
    auto list = [&s](const char* placeholder, const QStringList& items, bool spaceAfterEach = false) {
        const QString key = QLatin1String(placeholder);
        if (!s.line.contains(key))
            return;
        // Empty as the joined words would be, wherever they stand.
        if (items.join(QLatin1Char(' ')).isEmpty() && !(spaceAfterEach && !items.isEmpty()))
            ++s.errors;
        else
            s.replace(key, [&](Context where) { return joinWords(items, where, spaceAfterEach); });
    };
    // Copies the whole line once per item and adds a line break to any the line already ends in.
    // With a.v and b.v, "read %VERILOG_SOURCE_N% %I%" becomes "read a.v 0" and "read b.v 1".
    auto repeat = [&s](const char* placeholder, const QStringList& items) {
        const QString key = QLatin1String(placeholder);
        if (!s.line.contains(key))
            return;
        if (items.isEmpty()) {
            ++s.errors;
            return;
        }
        QString out;
        for (int i = 0; i < items.size(); ++i) {
            const QString& item = items.at(i);
            QString copy = s.replaced(s.line, key, [&item](Context where) { return wordFor(item, where); });
            copy += QLatin1Char('\n');
            // Counts from 0. The first repeater on the line uses %I% up, and on a line without a
            // repeater it stays as text.
            copy.replace(QLatin1String("%I%"), QString::number(i));
            out += copy;
        }
        s.line = out;
    };

    single("%CORE_NAME%", in.coreName);
    single("%PVT_NAME%", in.pvtName);
    if (s.line.contains(QLatin1String("%SYNTHESIS_TOOL_DIR%"))) {
        // Without a program path the line is dropped, while a folder that does not resolve is
        // inserted as empty text and the line stays.
        if (in.execPath.isEmpty())
            return QString();
        const QString dir = toolDirectory(in.execPath);
        s.replace(QStringLiteral("%SYNTHESIS_TOOL_DIR%"),
                  [&dir](Context where) { return dir.isEmpty() ? dir : wordFor(dir, where); });
    }
    list("%VERILOG_SOURCE_LIST%", in.verilog);
    list("%SVERILOG_SOURCE_LIST%", in.systemVerilog);
    list("%VHDL_SOURCE_LIST%", in.vhdl);
    const QString libraryKey = QStringLiteral("%GHDL_HDL_LIBRARY_N%");
    // Makes one copy of the line per library, so a design without libraries leaves nothing of it.
    // $ghdl_lib is filled only on such lines.
    if (s.line.contains(libraryKey)) {
        QString out;
        for (const HdlLibraryRuns& library : in.libraries) {
            QString copy = s.line;
            if (copy.contains(QLatin1String("$ghdl_lib")))
                copy = s.replaced(copy, QStringLiteral("$ghdl_lib"),
                                  [this](Context where) { return wordFor(in.ghdlLibDir, where); });
            // The whole argument group becomes one marked value. One run named lib with a.vhd and
            // b.vhd, and the top tb, gives " --work=lib a.vhd \", then "b.vhd -e tb" on the next
            // line and a line break.
            copy = s.replaced(copy, libraryKey, [&library](Context where) {
                // Its words follow blanks of their own.
                if (where == Context::InWord)
                    where = Context::Bare;
                QString runs;
                for (const auto& run : library.runs) {
                    QStringList paths;
                    for (const QString& path : run.second)
                        paths << wordFor(path, where);
                    runs += QStringLiteral(" --work=%1 %2")
                                .arg(wordFor(run.first, where), paths.join(QStringLiteral(" \\\n")));
                }
                if (!library.topModule.isEmpty())
                    runs = QStringLiteral("%1 -e %2").arg(runs, wordFor(library.topModule, where));
                return runs + QLatin1Char('\n');
            });
            out += copy;
        }
        s.line = out;
    }
    single("%LIBRARY_DIR%", in.libraryDir);
    single("%PVT_LIBRARY_DIR%", in.pvtDirPath);
    list("%LIBERTY_ALL_LIST%", in.allLibertys);
    list("%PVT_LIBERTY_ALL_LIST%", in.pvtAllLibs);
    single("%LIBERTY_LE%", in.leLib);
    single("%MAX_THREADS%", QString::number(in.numOfThreads));
    single("%LIBERTY_IO%", in.ioLib);
    list("%LIBERTY_OTHER_LIST%", in.anotherLibs);
    list("%PVT_LIBERTY_OTHER_LIST%", in.pvtAnotherLibs);
    list("%LIBERTY_OTHER_NAME_LIST%", in.anotherNames);
    list("%PVT_LIBERTY_OTHER_NAME_LIST%", in.pvtAnotherLibNames);
    list("%LIBERTY_ALL_NAME_LIST%", in.allLibertyNames);
    list("%PVT_LIBERTY_ALL_NAME_LIST%", in.pvtAllLibNames);
    single("%OUT_FILE%", in.outFile);
    single("%TOP_MODULE%", in.top);
    single("%LUT_INPUTS_COUNT%", in.lutInpCount);
    single("%PROJECT_NAME%", in.projectName);
    single("%LIBERTY_LE_NAME%", in.leName);
    single("%LIBERTY_IO_NAME%", in.ioName);
    single("%LIBERTY_LE_ANGLE%", in.leAngle);
    single("%PVT_ANGLE%", in.pvtAngle);
    repeat("%VERILOG_SOURCE_N%", in.verilog);
    repeat("%SVERILOG_SOURCE_N%", in.systemVerilog);
    repeat("%VHDL_SOURCE_N%", in.vhdl);
    repeat("%LIBERTY_OTHER_NAME_N%", in.anotherNames);
    repeat("%PVT_LIBERTY_OTHER_NAME_N%", in.pvtAnotherLibNames);
    repeat("%LIBERTY_ALL_N%", in.allLibertys);
    repeat("%PVT_LIBERTY_ALL_N%", in.pvtAllLibs);
    repeat("%LIBERTY_OTHER_N%", in.anotherLibs);
    repeat("%PVT_LIBERTY_OTHER_N%", in.pvtAnotherLibs);
    repeat("%LIBERTY_ALL_NAME_N%", in.allLibertyNames);
    repeat("%PVT_LIBERTY_ALL_NAME_N%", in.pvtAllLibNames);
    repeat("%CLOCK_N%", clocks);
    single("%LIBERTY_LE_DIR%", in.leLibDir);
    single("%LIBERTY_IO_DIR%", in.ioLibDir);
    list("%LIBERTY_OTHER_DIR_LIST%", in.anotherLibertyDirs);
    list("%PVT_LIBERTY_OTHER_DIR_LIST%", in.pvtAnotherLibDirs);
    repeat("%LIBERTY_OTHER_DIR_N%", in.anotherLibertyDirs);
    repeat("%PVT_LIBERTY_OTHER_DIR_N%", in.pvtAnotherLibDirs);
    list("%LIBERTY_ALL_DIR_LIST%", in.allLibertysDirs, true);
    list("%PVT_LIBERTY_ALL_DIR_LIST%", in.pvtAllLibDirs, true);
    repeat("%LIBERTY_ALL_DIR_N%", in.allLibertysDirs);
    repeat("%PVT_LIBERTY_ALL_DIR_N%", in.pvtAllLibDirs);

    return s.errors == 0 ? s.resolved() : QString();
}

// Sources follow the hierarchy unless the custom order is asked for. A failed read or save throws
// with the path and the reason, and the path returned is the one written.
QString ScSynthesisScriptGenerator::generate(const QStringList& clkList, const QStringList& additionalOptions,
                                             bool useCustomSynthesisOrder)
{
    Q_UNUSED(additionalOptions);
    SynthesisScriptInputs inputs =
        SynthesisScriptInputs::gather(programData, SynthesisScriptInputs::TemplateRules, useCustomSynthesisOrder);
    // Joined before the filler sees the list, so %I% on repeated Verilog lines numbers the
    // translated files first.
    inputs.verilog = translatedVerilog + inputs.verilog;

    QByteArray templateBytes;
    QString reason;
    if (!readRegularFile(inputs.tmpScriptPath, kMaxTemplateBytes, &templateBytes, &reason))
        throw std::runtime_error(QStringLiteral("ERROR: cannot read the script template %1: %2")
                                     .arg(inputs.tmpScriptPath, reason)
                                     .toStdString());
    const QString text = QString::fromUtf8(templateBytes);

    const QString script = ScriptTemplateFiller(inputs, clkList).fill(text);
    if (!AtomicFileWriter::save(inputs.scriptPath, script.toUtf8(), &reason))
        throw std::runtime_error(QStringLiteral("ERROR: cannot write the synthesis script %1: %2")
                                     .arg(inputs.scriptPath, reason)
                                     .toStdString());
    return inputs.scriptPath;
}
