#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// What a command accepts: options without a value (flags), options with one
// value, groups of options of which at most one may be given, and how many
// positional words may follow anywhere among the options.
struct SdcSyntax {
    QStringList flags;
    QStringList valueOptions;
    QList<QStringList> exclusive;
    int positionals = 0;
};

// One command line split by its syntax: options may stand in any order and
// positional words anywhere between them, as a Tcl command reads them.
// Reading fails (and the line must be kept as written) on an option the
// syntax does not know, an option given twice with a value, a value option
// without its value, two options of one exclusive group or more positional
// words than the syntax allows.
struct SdcArguments {
    QSet<QString> flags;
    QMap<QString, QString> values;
    QStringList positionals;

    bool has(const QString& option) const { return flags.contains(option) || values.contains(option); }
    QString value(const QString& option) const { return values.value(option); }
    // The option of `group` that was given (flag or value option), or empty.
    QString chosen(const QStringList& group) const;
    // The chosen option of `group`, or `neutral` when none was given.
    QString choice(const QStringList& group, const QString& neutral) const;

    // `words` without the command word.
    static bool read(const QStringList& words, const SdcSyntax& syntax, SdcArguments* out);
};
