// The installation configuration reader and the parsers of its blocks.

#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include "celllib/CellGroup.h"
#include "config/ChipPvt.h"
#include "config/CompilerData.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/OptionsGroup.h"
#include "config/ProgramToolsData.h"
#include "sources/SubDirectoryData.h"
#include "config/ToolOption.h"
#include "foundation/ConfigLine.h"
#include "foundation/FatalExit.h"
#include "foundation/RegularFile.h"
#include "foundation/TextLines.h"
#include "foundation/utils.h"
#include "locale/Locale.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>

namespace {

// Reads the installation configuration into ProgramData: cores with their chips, tools, compilers,
// directory kinds and options. The loader walks the top file and its includes on a stack, sorts
// each line by kind, gathers the lines of a block and hands them to the parser for that kind.
// Assignments take effect as they are read, so a variable must be set before the lines that use
// it, and a core must precede its chips. Tool, compiler, core and chip records are stamped with
// their file and folder before they are stored. Damage gathers in configProblems and is shown
// once, after reading.
enum class LineKind { Ignored, Assignment, Include, Tool, Compiler, SubDirectory, Project, Chip,
                      GeneralOption, OptionsGroup };

// The test for "=" comes first, so a line such as "note = my tool" is an assignment and does not
// open a tool block. Among the block keywords the first match in table order decides, not the
// first word in the line.
LineKind classify(const QString& line)
{
    if (line.contains(QLatin1Char('=')))
        return LineKind::Assignment;
    // An include line names files, which may hold block keywords.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    if (line.split(blanks, Qt::SkipEmptyParts).value(0) == QLatin1String("include"))
        return LineKind::Include;
    static const QList<QPair<QString, LineKind>> keywords = {
        {QStringLiteral("tool"), LineKind::Tool},
        {QStringLiteral("compiler"), LineKind::Compiler},
        {QStringLiteral("sub_directory"), LineKind::SubDirectory},
        {QStringLiteral("project"), LineKind::Project},
        {QStringLiteral("chip"), LineKind::Chip},
        {QStringLiteral("general_option"), LineKind::GeneralOption},
        {QStringLiteral("options_group"), LineKind::OptionsGroup},
        {QStringLiteral("include"), LineKind::Include},
    };
    for (const auto& keyword : keywords) {
        if (ConfigLine::hasWord(line, keyword.first))
            return keyword.second;
    }
    // Blank lines, lone braces and unknown words end up here and are passed over without a report.
    return LineKind::Ignored;
}

// Gathers the block that starts at lines[index] (comment already removed in
// `first`). With `closingIncluded` the line that closes the block belongs to
// it, otherwise it is consumed without being part of it; the keyword line
// always belongs to the block. `index` ends on the last consumed line. A
// block that the file ends inside is added to `*unclosed` (a file cut short).
QStringList gatherBlock(const QStringList& lines, int& index, const QString& first, bool closingIncluded,
                        const QString& file, QList<FileProblem>* unclosed)
{
    // Kept apart from the running index because the report of an unclosed block names the line
    // where the block began.
    const int opening = index;
    QStringList block;
    // Depth counts lines with braces, not single braces: a line adds at most one and takes off at
    // most one. It stays 0 until the first "{", so the brace may stand on a line below the
    // keyword.
    int depth = 0;
    for (int j = index; j < lines.size(); ++j) {
        // The first line arrives with its comment already removed; the others are stripped here,
        // so a brace inside a comment does not count.
        const QString line = j == index ? first : ConfigLine::withoutComment(lines.at(j));
        const bool opening = line.contains(QLatin1Char('{'));
        const bool closing = line.contains(QLatin1Char('}'));
        if (opening)
            ++depth;
        if (closingIncluded)
            block << line;
        // The test runs after the opening brace was counted. At depth 1 a nested one-line "option
        // a { }" goes to 2, fails this test and drops back to 1, so the outer block goes on; a
        // plain "}" at depth 1 ends it.
        if (closing && depth == 1) {
            // A block opened and closed on its keyword line would otherwise come back empty, and
            // its name would be lost.
            if (!closingIncluded && j == index)
                block << line;
            index = j;
            return block;
        }
        if (!closingIncluded)
            block << line;
        if (closing)
            --depth;
    }
    // The index counts from 0 and the reported line number from 1. The lines gathered so far are
    // still returned, so the caller builds a record from what there is.
    unclosed->append({file, opening + 1, FileProblem::BlockNotClosed, first.simplified()});
    // The caller's step to the next line then lands past the end, which closes the file.
    index = lines.size() - 1;
    return block;
}

// Key and evaluated value of a key line of a record block.
struct KeyLine {
    QString key;
    // Callers evaluate this themselves, or keep it as written for "$" variables and excluded
    // options.
    QString raw;
};

// With simplifyKey the splitting is left to ConfigLine. Without it the key is the text before the
// first "=" and the value the text after the last one, both only trimmed.
KeyLine splitKeyLine(const QString& line, bool simplifyKey)
{
    if (simplifyKey)
        return {ConfigLine::key(line), ConfigLine::value(line)};
    return {line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), -1).trimmed()};
}

// Collects the lines of the "option" sub-blocks of a tool, synthesis-tool or
// core block and builds their options.
class OptionCollector
{
public:
    // Tool rules: the option starts at a line with the whole word "option"
    // and "{", and every line inside is handed over. Otherwise (synthesis
    // tools, cores): the text "option" anywhere starts it, and only lines
    // with "=" and no brace are handed over.
    OptionCollector(bool toolRules, ConfigValueEvaluator* evaluator) : toolRules(toolRules), evaluator(evaluator) {}

    // Lets a parser send key lines to the open option instead of reading them as keys of its own
    // block.
    bool collecting() const { return on; }

    // Handles one line; returns true when the line belonged to option
    // collection. Finished options are appended to `options`.
    bool take(const QString& line, QList<ToolOption*>& options)
    {
        const bool opening = line.contains(QLatin1Char('{'));
        const bool closing = line.contains(QLatin1Char('}'));
        const bool starts = opening && (toolRules ? ConfigLine::hasWord(line, QStringLiteral("option"))
                                                  : line.contains(QLatin1String("option")));
        // The header line is kept as the first collected line, so the ToolOption gets it together
        // with the body. The nesting level starts at 0, which means inside the option but in no
        // deeper block.
        if (starts) {
            level = 0;
            if (closing) {
                // A one-line option block carries nothing but its header.
                options << new ToolOption(QStringList{line}, evaluator);
                on = false;
            } else {
                collected = QStringList{line};
                on = true;
            }
            return true;
        }
        // Outside an option the line is handed back to the caller, which then treats it as a line
        // of the enclosing block.
        if (!on) {
            if (closing && !opening)
                level = 0;
            return false;
        }
        // Take "option A {", "values {", "}", "}": the level goes 0, 1, 0, and the last brace, met
        // at level 0, finishes the option. That final brace is not collected under either set of
        // rules.
        if (closing && !opening) {
            if (level > 0) {
                --level;
                if (toolRules)
                    collected << line;
            } else {
                options << new ToolOption(collected, evaluator);
                on = false;
                level = 0;
            }
        } else if (opening && !closing) {
            // Only a line that opens without closing goes deeper; one with both braces leaves the
            // level as it was and falls to the branch below.
            ++level;
            if (toolRules)
                collected << line;
        } else if (toolRules || (!opening && line.contains(QLatin1Char('=')))) {
            collected << line;
        }
        return true;
    }

private:
    bool toolRules;
    ConfigValueEvaluator* evaluator;
    bool on = false;
    int level = 0;
    QStringList collected;
};

// Gives the record and its options the same file and folder. Options added to the record after
// this call would stay unstamped, so the block must be fully parsed first.
template <typename Record>
void stampOrigin(Record* record, QList<ToolOption*>& options, const QString& file)
{
    record->configFile = file;
    record->configDir = QFileInfo(file).absolutePath();
    for (ToolOption* option : options) {
        option->configFile = record->configFile;
        option->configDir = record->configDir;
    }
}

// Each single blank or comma separates, so "A, B" yields an empty piece between the two
// characters; users of this expression therefore skip empty parts.
const QRegularExpression& listSeparators()
{
    static const QRegularExpression rx(QStringLiteral("[ ,]"));
    return rx;
}

}

// ---- Reader -------------------------------------------------------------------

void ProgramData::load(const QString& configPath)
{
    configProblems.clear();
    // Canonical paths of the files read in this load: each is read once, so
    // a cycle of includes ends and a file two includes name (a diamond, a
    // chain of them) is not read again and again.
    QSet<QString> seen;
    // An included file is read where its include line stands, without
    // recursion: a chain of includes is as long as the installation makes it.
    struct OpenFile {
        QString path;
        QString folder;
        QStringList lines;
        // Index of the next line to read, counted from 0. It survives while an included file lies
        // on top of this one, so reading resumes just after the include line.
        int next = 0;
        QStringList included; // the files of the include line just read, still to read
    };
    // The last element is the file being read; those below wait for it to finish.
    QVector<OpenFile> open;
    // Reads a file and puts it on top of the stack, or leaves the stack unchanged when the file is
    // missing, unreadable or already seen.
    auto enter = [&](const QString& filePath) {
        QByteArray bytes;
        QString reason;
        if (!readRegularFile(filePath, maxConfigFileBytes, &bytes, &reason)) {
            // A missing file is skipped (the start-up's search found the top
            // file); one that is there but cannot be read (a FIFO, a device,
            // a folder, no permission) is named, and without a readable top
            // file the program has no configuration at all.
            if (!QFileInfo::exists(filePath) && !QFileInfo(filePath).isSymLink())
                return;
            // This can run before a locale is set, so the message then comes from a default
            // Locale.
            const QString text = (locale ? locale->messages.FileCannotBeRead12 : Locale().messages.FileCannotBeRead12)
                                     .arg(filePath, reason);
            reportError(text);
            // Includes are entered while the file naming them is still on the stack, so an empty
            // stack means that the top file itself failed.
            if (open.isEmpty())
                fatalExit(1, QStringLiteral("%1: %2").arg(filePath, reason));
            return;
        }
        // The canonical path resolves links and "..", so two spellings of one file count as the
        // same; configFiles keeps the path as it was asked for.
        const QString canonical = QFileInfo(filePath).canonicalFilePath();
        if (seen.contains(canonical))
            return; // being read (a cycle) or read already
        seen.insert(canonical);
        configFiles << filePath;
        OpenFile file;
        file.path = filePath;
        file.folder = QFileInfo(filePath).absolutePath();
        file.lines = splitTextLines(bytes, filePath, &configProblems);
        open.append(file);
    };
    enter(configPath);
    // Must be noted now, because the loop leaves the stack empty in either case.
    const bool read = !open.isEmpty();
    while (!open.isEmpty()) {
        OpenFile& file = open.last();
        // Pending includes go before the next line. For an include of b and c, b is read to its
        // end, with its own includes, then c, and only then the rest of this file.
        if (!file.included.isEmpty()) {
            enter(file.included.takeFirst());
            // Entering a file may grow the vector and move its elements, so the reference to the
            // current file must not be used again before it is fetched anew.
            continue;
        }
        if (file.next >= file.lines.size()) {
            open.removeLast();
            continue;
        }
        const QStringList& lines = file.lines;
        // A reference, not a copy: gathering a block moves it to the last line consumed, and the
        // single step at the end of the loop then passes both blocks and plain lines.
        int& i = file.next;
        const QString& filePath = file.path;
        const QString& folder = file.folder;
        const QString line = ConfigLine::withoutComment(lines.at(i));
        switch (classify(line)) {
        case LineKind::Ignored:
            break;
        case LineKind::Assignment:
            readAssignment(line);
            break;
        case LineKind::Include:
            // Nothing is opened yet; the files wait in the list until the next turn of the loop,
            // after the index has moved past this line.
            file.included = includedFiles(line);
            break;
        case LineKind::Tool: {
            ExternalToolData* tool = parseTool(gatherBlock(lines, i, line, true, filePath, &configProblems));
            stampOrigin(tool, tool->options, filePath);
            __toolsData << tool;
            break;
        }
        case LineKind::Compiler: {
            CompilerData* compiler = parseCompilerData(gatherBlock(lines, i, line, true, filePath, &configProblems));
            stampOrigin(compiler, compiler->options, filePath);
            // Needs the folder that the stamping just set, so the two calls cannot change places.
            compiler->exec_path = absolutePath(compiler->exec_path, compiler->configDir);
            if (compiler->default_script_template.endsWith(QLatin1String(".tcl"))) {
                // The template defines the tool's script-generating procedure.
                // Its errors are the tool's; one nested too deep for Tcl's
                // parser, which runs none of its commands, is told.
                const QString script = absolutePath(compiler->default_script_template, compiler->configDir);
                FileProblem refused;
                evalTclFile(interp, script, nullptr, &refused);
                if (refused.kind == FileProblem::TclError && !refused.detail.isEmpty())
                    configProblems.append(refused);
                // Clears what the script left as the interpreter's result, so that it does not
                // show up as the outcome of a later, unrelated evaluation.
                Tcl_ResetResult(interp);
            }
            compilersData << compiler;
            break;
        }
        case LineKind::SubDirectory:
            subDirectoriesData << parseSubDirectory(gatherBlock(lines, i, line, true, filePath, &configProblems));
            break;
        case LineKind::Project: {
            KelProjectData* core = parseKelProjectData(gatherBlock(lines, i, line, true, filePath, &configProblems), folder);
            // The core's options need the same stamp as those of a tool, since they too come out
            // of this block.
            stampOrigin(core, core->core_options, filePath);
            core->core_path = filePath;
            kelProjects << core;
            break;
        }
        case LineKind::Chip: {
            KelProjectChip* chip = parseKelProjectChip(gatherBlock(lines, i, line, false, filePath, &configProblems), folder);
            stampOrigin(chip, chip->chip_options, filePath);
            // The chip must be complete and stamped before this call, which may delete it; it must
            // not be used afterwards.
            attachChip(chip);
            break;
        }
        case LineKind::GeneralOption: {
            auto* option = new ToolOption(gatherBlock(lines, i, line, false, filePath, &configProblems), exprs.get());
            generalOptions << option;
            option->configFile = filePath;
            option->configDir = folder;
            break;
        }
        case LineKind::OptionsGroup:
            optionsGroups << new OptionsGroup(gatherBlock(lines, i, line, false, filePath, &configProblems), exprs.get());
            break;
        }
        ++i;
    }
    // A missing top file ends the load quietly here, before the check for cores, which would stop
    // the program.
    if (!read)
        return;

    if (kelProjects.isEmpty()) {
        // The lines read may say why: a file cut short, binary junk.
        configProblems.append({configPath, 0, FileProblem::NoCore, QString()});
        const QString details = problemLines(configProblems);
        reporter()->report({Problem::Critical, locale->messages.Error, locale->messages.ThereIsNoAnyCoreData, details,
                            {locale->buttons.Ok}, locale->buttons.ShowDetails});
        fatalExit(1, locale->messages.ThereIsNoAnyCoreData + QLatin1Char('\n') + details);
    }
    // With at least one core, damage is only a warning and the load is kept.
    if (!configProblems.isEmpty())
        reporter()->report({Problem::Warning, locale->messages.Warning, locale->messages.ConfigurationDamaged,
                            problemLines(configProblems), {locale->buttons.Ok}, locale->buttons.ShowDetails});
    configProblems.clear();
    // The backup holds the three Icarus paths as the configuration gave them, apart from
    // toolsData. The old object is freed first, so a repeated load does not leak it.
    delete toolsDataBackup;
    toolsDataBackup = new ProgramToolsData();
    toolsDataBackup->IcarusVerilogExecPath = toolsData->IcarusVerilogExecPath;
    toolsDataBackup->IcarusVVPExecPath = toolsData->IcarusVVPExecPath;
    toolsDataBackup->IcarusIVLDirPath = toolsData->IcarusIVLDirPath;
}

// Names are taken relative to programConfigDirPath, not to the folder of the including file:
// "include a.cfg sub/b.cfg" gives two paths below that directory, in this order. A line with the
// keyword alone gives an empty list.
QStringList ProgramData::includedFiles(const QString& line) const
{
    static const QRegularExpression separators(QStringLiteral("[ \\t\\n]"));
    QStringList pieces = line.split(separators, Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        pieces.removeFirst(); // the keyword
    QStringList files;
    for (const QString& piece : pieces)
        files << absolutePath(programConfigDirPath + QLatin1Char('/') + piece, QString());
    return files;
}

void ProgramData::readAssignment(const QString& line)
{
    const QString name = ConfigLine::key(line);
    const QString value = ConfigLine::value(line);
    // Evaluated before a "$" name is set below, so the value seen here rests on the variables as
    // they stood before this line.
    const QString text = exprs->evaluateWithFallback(value);

    // The raw value is both recorded in the list and set in the evaluator, which makes it
    // available to the lines and blocks that follow.
    if (name.startsWith(QLatin1Char('$'))) {
        variableRedefinitionList << qMakePair(name, value);
        exprs->setValue(name, value);
    }

    // The names are looked for anywhere in the line, and the first branch that matches takes it.
    // Lines that match none change nothing here.
    if (line.contains(QLatin1String("icarus_exec"))) {
        toolsData->IcarusVerilogExecPath = text;
    } else if (line.contains(QLatin1String("icarus_vvp_exec"))) {
        toolsData->IcarusVVPExecPath = text;
    } else if (line.contains(QLatin1String("icarus_ivl_dir"))) {
        toolsData->IcarusIVLDirPath = text;
    } else if (line.contains(QLatin1String("cvc_exec"))) {
        toolsData->CvcExecPath = text;
    } else if (line.contains(QLatin1String("slang_exec"))) {
        toolsData->SlangExecPath = text;
    } else if (line.contains(QLatin1String("ghdl_exec"))) {
        toolsData->GHDLExecPath = text;
    } else if (line.contains(QLatin1String("variable"))) {
        static const QRegularExpression blanks(QStringLiteral("[ \\t]"));
        // For "variable DEPTH = 4   8" the words are "variable" and "DEPTH", and the stored value
        // is "4 8": blanks are collapsed, and the text is not evaluated. A line without a name is
        // dropped.
        const QStringList words = line.section(QLatin1Char('='), 0, 0).split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 2)
            return;
        const QString variableValue = line.section(QLatin1Char('='), 1, 1).simplified();
        // A repeated name changes the existing string in place, so the pointer in the map stays
        // the same and no second string is allocated.
        if (QString* existing = otherVariablesMap.value(words.at(1)))
            *existing = variableValue;
        else
            otherVariablesMap.insert(words.at(1), new QString(variableValue));
    } else if (name == QLatin1String("ee")) {
        ee = text == QLatin1String("1");
    } else if (name == QLatin1String("ee_mod")) {
        ee = text.toInt() != 0;
    }
}

// Takes over the chip: it is either added to its core or deleted when the core is not known.
void ProgramData::attachChip(KelProjectChip* chip)
{
    KelProjectData* core = getKelProjectByName(chip->chip_project);
    if (!core) {
        reportError(locale->messages.ThereIsNoProjectForChip1.arg(chip->chip_name));
        delete chip;
        return;
    }
    core->core_chips << chip;
    // The IP group keeps its name: chips of a core share its groups.
    for (CellGroup* group : core->core_cell_groups) {
        if (group->ipCellGroup || chip->chip_another_types.contains(group->name)
            || chip->chip_le_types.contains(group->name) || chip->chip_io_types.contains(group->name))
            chip->chip_cell_groups << group;
    }
}

// ---- Tools, synthesis tools, sub-directory kinds ---------------------------------

ExternalToolData* ProgramData::parseTool(const QStringList& lines)
{
    auto* tool = new ExternalToolData();
    OptionCollector options(true, exprs.get());
    for (const QString& line : lines) {
        // Only tried until a name is found, so a later line that merely mentions the word "tool"
        // is read as an ordinary line.
        if (tool->name.isEmpty() && ConfigLine::hasWord(line, QStringLiteral("tool"))) {
            const QString name = ConfigLine::headerName(line);
            if (!name.isNull())
                tool->name = name.simplified();
            continue;
        }
        // The collector must see the line before the test for "=": it needs the brace lines to
        // follow the nesting, and an option's key lines would otherwise overwrite fields of the
        // tool itself.
        if (options.take(line, tool->options) || !line.contains(QLatin1Char('=')))
            continue;
        const KeyLine k = splitKeyLine(line, true);
        const QString text = exprs->evaluateWithFallback(k.raw);
        // Maps each key to the field it fills; note that "description_rus" fills description_alt.
        // Paths are stored as evaluated, not resolved here.
        ConfigLine::store(k.key, text, {{"showing_name", &tool->showing_name},
                                        {"description", &tool->description},
                                        {"description_rus", &tool->description_alt},
                                        {"type", &tool->type},
                                        {"working_dir", &tool->working_dir},
                                        {"root_dir", &tool->root_dir},
                                        {"exec", &tool->exec},
                                        {"icon", &tool->icon},
                                        {"output_filename_template", &tool->output_filename_template},
                                        {"input_filename_template", &tool->input_filename_template},
                                        {"script_template", &tool->script_template},
                                        {"call_string", &tool->callString},
                                        {"direct_call", &tool->direct_call}});
    }
    return tool;
}

CompilerData* ProgramData::parseCompilerData(const QStringList& lines)
{
    auto* compiler = new CompilerData();
    OptionCollector options(false, exprs.get());
    for (const QString& line : lines) {
        // A value may hold the word "compiler" ("shown_name = Yosys compiler").
        if (!line.contains(QLatin1Char('=')) && ConfigLine::hasWord(line, QStringLiteral("compiler"))) {
            const QString name = ConfigLine::headerName(line);
            if (!name.isNull())
                compiler->name = name.trimmed();
            continue;
        }
        // As with tools, the collector goes first, so keys inside an option do not reach the
        // fields below.
        if (options.take(line, compiler->options) || !line.contains(QLatin1Char('=')))
            continue;
        const KeyLine k = splitKeyLine(line, false);
        const QString text = exprs->evaluateWithFallback(k.raw);
        // The two flags need conversion from text, so they are handled before the table of string
        // fields.
        if (k.key == QLatin1String("has_lut_flow"))
            compiler->has_lut_flow = ConfigLine::isOn(text);
        else if (k.key == QLatin1String("has_lib_flow"))
            compiler->has_lib_flow = ConfigLine::isOn(text);
        else
            ConfigLine::store(k.key, text, {{"shown_name", &compiler->shown_name},
                                            {"exec_path", &compiler->exec_path},
                                            {"default_script_template", &compiler->default_script_template},
                                            {"gen_proc_name", &compiler->gen_proc_name},
                                            {"script_option", &compiler->script_option},
                                            {"result_suffix", &compiler->result_suffix},
                                            {"working_dir", &compiler->working_dir},
                                            {"kel_option", &compiler->kel_option}});
    }
    // Copied before the loader makes exec_path absolute, so default_path keeps the evaluated path
    // as it was configured.
    compiler->default_path = compiler->exec_path;
    return compiler;
}

SubDirectoryData* ProgramData::parseSubDirectory(const QStringList& lines)
{
    static const QRegularExpression extSeparators(QStringLiteral(",\\s*"));
    // Takes its text by value because it edits it: "(v, sv)" becomes "v, sv" and then the two
    // entries "v" and "sv".
    auto extensionList = [](QString text) {
        text.remove(QLatin1Char('('));
        text.remove(QLatin1Char(')'));
        return text.split(extSeparators, Qt::SkipEmptyParts);
    };
    auto* kind = new SubDirectoryData();
    for (const QString& line : lines) {
        if (ConfigLine::hasWord(line, QStringLiteral("sub_directory"))) {
            const QString name = ConfigLine::headerName(line);
            if (!name.isNull())
                kind->name = name.trimmed();
        }
        if (!line.contains(QLatin1Char('=')))
            continue;
        const KeyLine k = splitKeyLine(line, true);
        const QString text = exprs->evaluateWithFallback(k.raw);
        if (k.key == QLatin1String("shown_name_eng")) {
            kind->shown_name_eng = text;
        } else if (k.key == QLatin1String("shown_name_rus")) {
            kind->shown_name_rus = text;
        } else if (k.key == QLatin1String("dir")) {
            kind->directory = text;
        } else if (k.key == QLatin1String("exts")) {
            kind->extensions = extensionList(text);
        } else if (k.key == QLatin1String("auto_exts")) {
            kind->auto_extensions = extensionList(text);
            // A non-empty list of automatic extensions implies automatic update. An "auto_update"
            // line that comes later can still turn it off, while an earlier one is overruled.
            if (!kind->auto_extensions.isEmpty())
                kind->auto_update = true;
        } else if (k.key == QLatin1String("simulate_flow")) {
            kind->simulate_flow = ConfigLine::isOn(text);
        } else if (k.key == QLatin1String("auto_update")) {
            kind->auto_update = ConfigLine::isOn(text);
        } else if (k.key == QLatin1String("top_enabled")) {
            kind->top_enabled = ConfigLine::isOn(text);
        } else if (k.key == QLatin1String("add_project_dir")) {
            kind->add_project_dir = ConfigLine::isOn(text);
        }
    }
    // Waits for the end of the block, so the order of "exts" and "auto_update" does not matter:
    // with the update on and no list of its own, the kind uses its general extensions.
    if (kind->auto_update && kind->auto_extensions.isEmpty() && !kind->extensions.isEmpty())
        kind->auto_extensions = kind->extensions;
    return kind;
}

// ---- Cores, chips, PVT corners ---------------------------------------------------

KelProjectData* ProgramData::parseKelProjectData(const QStringList& lines, const QString& configDir)
{
    static const QRegularExpression flowSeparators(QStringLiteral("[ {},;]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    auto* core = new KelProjectData();
    OptionCollector options(false, exprs.get());
    bool libraryDirSet = false;
    // The base folder depends on what was read so far. With "core_library_dir = lib" above
    // "core_le_tcl = le.tcl" the file is resolved against the library folder; with the lines
    // swapped it is resolved against the configuration's folder.
    auto libraryFile = [&](const QString& text) {
        return absolutePath(text, libraryDirSet ? core->core_library_dir : configDir);
    };

    for (const QString& line : lines) {
        const bool keyLine = line.contains(QLatin1Char('='));
        if (ConfigLine::hasWord(line, QStringLiteral("project")) && !keyLine
            && line.contains(QLatin1Char('{'))) {
            const QString name = ConfigLine::headerName(line);
            if (!name.isNull())
                core->core_name = name.simplified();
        }
        // Lines without "=" go to the collector for their braces, and while an option is open its
        // key lines go there too, so they cannot be mistaken for keys of the core.
        if (!keyLine || options.collecting()) {
            options.take(line, core->core_options);
            continue;
        }
        const KeyLine k = splitKeyLine(line, true);
        // Kept raw in the core's own list and not set in the evaluator, unlike a "$" line outside
        // the blocks; the rest of this block is therefore evaluated without it.
        if (k.key.startsWith(QLatin1Char('$'))) {
            core->variableRedefinitionList << qMakePair(k.key, k.raw);
            continue;
        }
        const QString text = exprs->evaluateConfigString(k.raw);
        if (k.key == QLatin1String("core_name")) {
            core->core_name = text;
        } else if (k.key == QLatin1String("core_path")) {
            core->core_path = text;
        } else if (k.key == QLatin1String("core_executable")) {
            core->core_executable = text;
        } else if (k.key == QLatin1String("core_library_dir")) {
            core->core_library_dir = absolutePath(text, configDir);
            libraryDirSet = true;
        } else if (QString* file = ConfigLine::fieldOf(k.key, {{"core_le_liberty", &core->core_le_liberty},
                                                               {"core_io_liberty", &core->core_io_liberty},
                                                               {"core_le_tcl", &core->core_le_tcl},
                                                               {"core_io_tcl", &core->core_io_tcl},
                                                               {"core_le_verilog", &core->core_le_verilog},
                                                               {"core_io_verilog", &core->core_io_verilog}})) {
            *file = libraryFile(text);
        } else if (QStringList* files = ConfigLine::fieldOf<QStringList>(
                       k.key, {{"core_another_liberty", &core->core_another_libertys},
                               {"core_another_tcl", &core->core_another_tcls},
                               {"core_another_verilog", &core->core_another_verilogs}})) {
            // An empty value must not put an entry for the bare folder in the list; repeated keys
            // add further files.
            if (!text.isEmpty())
                *files << libraryFile(text);
        } else if (k.key == QLatin1String("core_cell_defines")) {
            // Resolved against the configuration's folder even when a library folder was given.
            core->core_cell_defines = absolutePath(text, configDir);
        } else if (k.key == QLatin1String("core_flows")) {
            // Braces, commas, semicolons and blanks all separate, so "{A, B}" yields "A" and "B".
            // Names that FlowFromString does not know are left out without a report.
            for (const QString& piece : text.split(flowSeparators, Qt::SkipEmptyParts)) {
                const FlowType flow = FlowFromString(piece);
                if (flow != NONE_FLOW_TYPE)
                    core->core_flows << flow;
            }
        } else if (k.key == QLatin1String("excluded_options")) {
            core->excludedOptionsList = k.raw.split(blanks, Qt::SkipEmptyParts);
        }
    }

    // Done after the loop, when the library paths are settled whatever the order of their lines.
    if (!core->core_cell_defines.isEmpty())
        parseCellDefines(core);
    // Remembers the configured executable beside the field that is in use.
    core->default_core_executable = core->core_executable;
    return core;
}

KelProjectChip* ProgramData::parseKelProjectChip(const QStringList& lines, const QString& configDir)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    auto* chip = new KelProjectChip();
    // At most one of cornerOn and optionOn is true; both false means the line belongs to the chip
    // itself. The level counts the blocks nested inside the open corner or option.
    bool cornerOn = false;
    bool optionOn = false;
    int level = 0;
    QStringList collected;
    // Both finishing helpers build their object from the collected lines and return to the state
    // outside any sub-block. They leave the collected lines alone, since the next start replaces
    // them.
    auto finishCorner = [&]() {
        chip->chip_pvts << parseChipPvt(collected);
        cornerOn = false;
    };
    auto finishOption = [&]() {
        chip->chip_options << new ToolOption(collected, exprs.get());
        cornerOn = optionOn = false;
    };
    // Adds to the list instead of replacing it, so a key given twice contributes both sets of
    // names.
    auto appendList = [](QStringList& list, const QString& text) {
        list << text.split(listSeparators(), Qt::SkipEmptyParts);
    };

    for (const QString& line : lines) {
        const bool keyLine = line.contains(QLatin1Char('='));
        const bool opening = line.contains(QLatin1Char('{'));
        const bool closing = line.contains(QLatin1Char('}'));
        if (ConfigLine::hasWord(line, QStringLiteral("chip")) && !keyLine && opening) {
            const QString name = ConfigLine::headerName(line);
            if (!name.isNull())
                chip->chip_name = name.simplified();
            continue;
        }
        // Key lines are the chip's own only outside a sub-block; inside one they fall through to
        // the collecting branches further down.
        if (!cornerOn && !optionOn && keyLine) {
            const KeyLine k = splitKeyLine(line, true);
            cornerOn = optionOn = false;
            if (k.key.startsWith(QLatin1Char('$'))) {
                chip->variableRedefinitionList << qMakePair(k.key, k.raw);
                continue;
            }
            const QString text = exprs->evaluateWithFallback(k.raw);
            if (ConfigLine::store(k.key, text, {{"chip_project", &chip->chip_project},
                                                {"chip_family", &chip->chip_family},
                                                {"chip_manufacturer", &chip->chip_manufacturer},
                                                {"chip_param_le", &chip->chip_param_le},
                                                {"chip_param_io", &chip->chip_param_io},
                                                {"chip_param_current", &chip->chip_param_current},
                                                {"chip_param_voltage", &chip->chip_param_voltage},
                                                {"chip_param_temperature", &chip->chip_param_temperature},
                                                {"chip_param_power_consumption", &chip->chip_param_power_consumption},
                                                {"chip_core_script", &chip->chip_core_script},
                                                {"chip_num_of_inputs", &chip->chip_num_of_inputs},
                                                {"chip_library_reference", &chip->chip_library_reference}}))
                continue;
            // These four are paths and are resolved against the configuration's folder; the fields
            // in the table above are stored as plain text.
            if (QString* file = ConfigLine::fieldOf(k.key, {{"chip_index", &chip->chip_index},
                                                            {"chip_place", &chip->chip_place},
                                                            {"chip_ext", &chip->chip_ext},
                                                            {"chip_spfiles_dir", &chip->chip_spfiles_dir}}))
                *file = absolutePath(text, configDir);
            else if (k.key == QLatin1String("chip_not_editable_cells"))
                appendList(chip->chip_not_editable_cells, text);
            else if (k.key == QLatin1String("chip_ip_lock_positions"))
                chip->chip_ip_lock_positions = text == QLatin1String("1");
            else if (k.key == QLatin1String("excluded_options"))
                chip->excludedOptionsList = k.raw.split(blanks, Qt::SkipEmptyParts);
            else if (k.key == QLatin1String("chip_io_input_names") || k.key == QLatin1String("chip_io_output_names")) {
                // The presence of either key is enough: even with an empty value the chip counts
                // as having specialized inputs and outputs.
                chip->chip_specialized_ios = true;
                if (!text.isEmpty())
                    appendList(k.key == QLatin1String("chip_io_input_names") ? chip->chip_io_input_names
                                                                              : chip->chip_io_output_names, text);
            } else if (QStringList* list = ConfigLine::fieldOf<QStringList>(
                           k.key, {{"chip_le_types", &chip->chip_le_types},
                                   {"chip_io_types", &chip->chip_io_types},
                                   {"chip_another_types", &chip->chip_another_types}})) {
                if (!text.isEmpty())
                    appendList(*list, text);
            }
            continue;
        }

        const bool cornerStart = opening && line.contains(QLatin1String("chip_pvt"));
        // A corner takes precedence, so a line that names both starts a corner and the two flags
        // are never set together.
        const bool optionStart = opening && !cornerStart && ConfigLine::hasWord(line, QStringLiteral("option"));
        if (cornerStart || optionStart) {
            // The header goes in first because the corner's signature is read from it. Starting
            // afresh also drops the lines of the sub-block before.
            collected = QStringList{line};
            level = 0;
            cornerOn = cornerStart;
            optionOn = optionStart;
            // A sub-block opened and closed on one line ends right here.
            if (closing) {
                if (cornerOn)
                    finishCorner();
                else
                    finishOption();
            }
        } else if (opening) {
            if (cornerOn || optionOn) {
                // The opening line of a nested block is collected, but its closing brace further
                // down only lowers the level.
                ++level;
                collected << line;
            } else {
                cornerOn = optionOn = false;
            }
        } else if (closing) {
            // For "option X {", "values {", "}", "}" the level goes 0, 1, 0: the first closing
            // brace leaves the nested block and the second one finishes the option.
            if (level == 0 && cornerOn) {
                finishCorner();
            } else if (level == 0 && optionOn) {
                finishOption();
            } else if (level > 0 && (cornerOn || optionOn)) {
                --level;
            } else {
                cornerOn = optionOn = false;
                level = 0;
            }
        } else if (keyLine) {
            if (cornerOn || optionOn)
                collected << line;
            else
                cornerOn = optionOn = false;
        }
    }
    return chip;
}

ChipPvt* ProgramData::parseChipPvt(const QStringList& lines)
{
    static const QRegularExpression voltageRx(QStringLiteral("V([0-9\\.]+)"));
    static const QRegularExpression temperatureRx(QStringLiteral("Tm?([0-9\\.]+)"));
    auto* pvt = new ChipPvt();
    for (const QString& line : lines) {
        // The header supplies the signature, while the name comes from a key in the body. Once
        // that name is set, later lines are no longer tested as headers.
        if (pvt->name.isEmpty() && ConfigLine::hasWord(line, QStringLiteral("chip_pvt"))) {
            const QString signature = ConfigLine::headerName(line);
            if (!signature.isNull())
                pvt->signature = signature.simplified();
            continue;
        }
        if (!line.contains(QLatin1Char('='))) {
            if (line.contains(QLatin1Char('}')))
                break;
            continue;
        }
        const KeyLine k = splitKeyLine(line, true);
        if (k.key == QLatin1String("name"))
            pvt->name = exprs->evaluateWithFallback(k.raw);
        else if (k.key == QLatin1String("dir"))
            pvt->dir = exprs->evaluateWithFallback(k.raw);
    }
    // Derived from the name once all lines are read. "V1.62_Tm40" gives voltage "1.62" and
    // temperature "m40": the whole match is taken and only its letter removed, so the "m" stays. A
    // name without such a part, or no name, leaves the field empty.
    pvt->voltage = voltageRx.match(pvt->name).captured(0).remove(QLatin1Char('V'));
    pvt->temperature = temperatureRx.match(pvt->name).captured(0).remove(QLatin1Char('T'));
    return pvt;
}
