/*
 * Reads an option block into a ToolOption and keeps a backup of it as loaded. initFromConfig takes
 * the signature from the header, stores the key lines in fields and collects nested group blocks
 * into OptionTreeGroup records. After the last line it builds the variants and makes the backup,
 * which applyDefaultBackup later copies back over the current fields. The option and its backup
 * point at the same tree groups, and only the option that read them deletes them.
 */
#include "config/ToolOption.h"

#include "config/ConfigValueEvaluator.h"
#include "config/OptionTreeGroup.h"
#include "foundation/ConfigLine.h"

#include <QRegularExpression>

ToolOption::ToolOption(const QStringList& lines, ConfigValueEvaluator* evaluator)
{
    initFromConfig(lines, evaluator);
}

ToolOption::~ToolOption()
{
    // The backup lists the same groups but its own ownedGroups is empty, so each group is deleted
    // once.
    delete defaultBackup;
    qDeleteAll(ownedGroups);
}

void ToolOption::initFromConfig(const QStringList& lines, ConfigValueEvaluator* evaluator)
{
    static const QRegularExpression headerSeparators(QStringLiteral("[ \\[\\]]"));

    bool inGroup = false;
    QStringList groupLines;
    int depth = 0;
    // An option that already has a signature keeps it: no header is looked for when more lines are
    // read into it.
    bool headerSeen = !signature.isEmpty();

    for (const QString& line : lines) {
        if (!headerSeen
            && (ConfigLine::hasWord(line, QStringLiteral("option"))
                || ConfigLine::hasWord(line, QStringLiteral("general_option")))) {
            // A header without a name leaves the signature empty; the option
            // then writes its value only.
            headerSeen = true;
            signature = ConfigLine::secondPiece(line, headerSeparators).simplified();
            // A name without a leading dash or plus is a label and not a switch, so it is kept off
            // the command line. A without_signature key further down can still override this.
            if (!signature.startsWith(QLatin1Char('-')) && !signature.startsWith(QLatin1Char('+')))
                without_signature = QStringLiteral("1");
            continue;
        }
        const bool keyLine = line.contains(QLatin1Char('='));
        // Lines inside a group, and lines without an equals sign, are handled here and never reach
        // the option's own fields. Since key lines are recognised first, a brace inside a value
        // does not count as block structure.
        if (inGroup || !keyLine) {
            if (inGroup && keyLine) {
                groupLines << line;
            } else if (ConfigLine::hasWord(line, QStringLiteral("group")) && line.contains(QLatin1Char('{'))) {
                // The group's header goes in first and its key lines follow until the closing
                // brace.
                groupLines = QStringList{line};
                inGroup = true;
            } else if (line.contains(QLatin1Char('{'))) {
                if (inGroup)
                    ++depth;
            } else if (line.contains(QLatin1Char('}'))) {
                // Depth counts blocks nested inside the group, so their closing braces do not end
                // it. With depth back at 0 the next closing brace completes the group; a group
                // that is never closed is not created.
                if (depth > 0) {
                    depth = inGroup ? depth - 1 : 0;
                } else if (inGroup) {
                    auto* group = new OptionTreeGroup(groupLines, evaluator);
                    // Two lists on purpose: ownedGroups decides what is deleted, groups is what
                    // the backup copies and shares.
                    ownedGroups << group;
                    groups << group;
                    inGroup = false;
                }
            }
            continue;
        }

        const QString key = ConfigLine::key(line);
        const QString text = evaluateConfigValue(evaluator, ConfigLine::value(line));
        // The filter is kept twice: the text as evaluated for explorer_filter, and a regular
        // expression for filter.
        if (key == QLatin1String("filter")) {
            explorer_filter = text;
            filter = filterToPattern(text);
        } else {
            ConfigLine::store(key, text, {{"type", &data_type},
                                          {"values_range", &values_range},
                                          {"default_value", &default_value},
                                          {"default_state", &default_state},
                                          {"strong_value", &strong_value},
                                          {"option_group", &option_group},
                                          {"off_on_empty", &off_on_empty},
                                          {"desc_short_eng", &desc_short_eng},
                                          {"desc_short_rus", &desc_short_rus},
                                          {"desc_full_eng", &desc_full_eng},
                                          {"desc_full_rus", &desc_full_rus},
                                          {"is_static", &is_static},
                                          {"without_signature", &without_signature},
                                          {"not_editable", &not_editable},
                                          {"source", &source},
                                          {"quotes", &quotes},
                                          {"add_to_clear_run", &add_to_clear_run},
                                          {"gen_script_option", &gen_script_option}});
        }

        // A files_list option keeps the plain filter text instead of the pattern. This looks at
        // the type read so far, so the type line has to come before the lines that depend on it.
        if (data_type == QLatin1String("files_list")) {
            if (key == QLatin1String("filter"))
                filter = text;
        } else if (data_type == QLatin1String("files_tree")) {
            ConfigLine::store(key, text, {{"opened_files_destination_group", &opened_files_destination_group},
                                          {"checkable", &checkable}});
        }
    }

    // Done after the loop because type and values_range may come in either order.
    if (data_type == QLatin1String("variant"))
        createVariantsList();
    // Must stay last, so that the backup holds everything read above.
    makeDefaultBackup();
}

QString ToolOption::filterToPattern(const QString& filterText)
{
    static const QRegularExpression pieceSeparators(QStringLiteral("[;\\(\\)]"));
    QStringList masks;
    // The text "HDL files (*.v *.sv);;All (*)" splits into "HDL files ", "*.v *.sv", "All " and
    // "*". Only pieces with a star are masks, which drops the descriptions.
    for (const QString& piece : filterText.split(pieceSeparators, Qt::SkipEmptyParts)) {
        if (!piece.contains(QLatin1Char('*')))
            continue;
        if (piece.contains(QLatin1Char(' ')))
            masks << piece.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else
            masks << piece;
    }
    QStringList parts;
    for (QString mask : masks) {
        // A bare star beside other masks would match every name and make them pointless, so it
        // counts only when alone. The example above gives (.*\.v)|(.*\.sv), while "All (*)" by
        // itself gives (.*).
        if (mask == QLatin1String("*") && masks.size() != 1)
            continue;
        // Dots are escaped before stars are expanded; the other way round, the dot in each new .*
        // would be escaped too.
        mask.replace(QLatin1Char('.'), QLatin1String("\\."));
        mask.replace(QLatin1Char('*'), QLatin1String(".*"));
        parts << QStringLiteral("(%1)").arg(mask);
    }
    return parts.join(QLatin1Char('|'));
}

void ToolOption::createVariantsList()
{
    if (values_range.isEmpty() || data_type != QLatin1String("variant"))
        return;
    // Matches either a pair of shown text and value in angle brackets or a single quoted text. The
    // range <"Fast", "1">, "2" gives the entries Fast to 1 and 2 to 2.
    static const QRegularExpression variantRx(
        QStringLiteral("<\\s*\"(.*?)\"\\s*,\\s*\"(.*?)\"\\s*>|\"(.*?)\""));
    auto it = variantRx.globalMatch(values_range);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString whole = m.captured(0);
        if (whole.contains(QLatin1Char('<')) || whole.contains(QLatin1Char('>'))) {
            QString shown = m.captured(1);
            QString val = m.captured(2);
            shown.remove(QLatin1Char('"'));
            val.remove(QLatin1Char('"'));
            // The map is keyed by the shown text, so a repeated text keeps the last value, and the
            // entries are ordered by key instead of by their place in the range.
            if (!shown.isEmpty() || !val.isEmpty())
                variants.insert(shown, val);
        } else {
            QString single = whole;
            single.remove(QLatin1Char('"'));
            variants.insert(single, single);
        }
    }
}

void ToolOption::makeDefaultBackup()
{
    // The backup object is reused on later calls. It is built by the default constructor and so
    // has no backup of its own.
    if (!defaultBackup)
        defaultBackup = new ToolOption();
    defaultBackup->copyBackupMembers(*this);
}

void ToolOption::applyDefaultBackup()
{
    // Puts value and state back along with the descriptive fields, so edits made since the last
    // backup are lost.
    if (defaultBackup)
        copyBackupMembers(*defaultBackup);
}

// Serves both directions, saving and restoring, so a field added here takes part in both. The
// variants and gen_script_option are not copied and stay as they are when a backup is applied.
void ToolOption::copyBackupMembers(const ToolOption& from)
{
    signature = from.signature;
    data_type = from.data_type;
    values_range = from.values_range;
    default_value = from.default_value;
    strong_value = from.strong_value;
    desc_short_eng = from.desc_short_eng;
    desc_short_rus = from.desc_short_rus;
    desc_full_eng = from.desc_full_eng;
    desc_full_rus = from.desc_full_rus;
    value = from.value;
    state = from.state;
    is_static = from.is_static;
    without_signature = from.without_signature;
    not_editable = from.not_editable;
    off_on_empty = from.off_on_empty;
    default_state = from.default_state;
    quotes = from.quotes;
    checkable = from.checkable;
    filter = from.filter;
    explorer_filter = from.explorer_filter;
    source = from.source;
    option_group = from.option_group;
    configFile = from.configFile;
    configDir = from.configDir;
    add_to_clear_run = from.add_to_clear_run;
    opened_files_destination_group = from.opened_files_destination_group;
    // Copies pointers only; they stay valid because the backup is deleted together with the option
    // that owns the groups.
    groups = from.groups;
}
