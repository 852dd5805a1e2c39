#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Splits constraint text into Tcl words by Tcl's own rules, one line at a
// time, so a reader can tell where a command that runs over several lines
// ends. Words are kept as written: braces, brackets, quotes and backslashes
// included. A brace group ends at its matching brace, a bracket group at its
// matching bracket (braces and quotes inside it nest as in a script), a
// backslash escapes the next character, and a backslash at the end of a line
// joins the next line to the command. Nothing is substituted or evaluated.
class SdcScanner
{
public:
    // Feeds one line without its line end; the line end follows it.
    void feedLine(const QString& line);
    // Starts a new chunk.
    void reset();

    // The lines fed since the last reset hold whole commands: no group is
    // open and the last line does not continue on the next.
    bool complete() const;
    // The words read since the last reset.
    const QStringList& words() const { return list; }
    // The chunk is a comment ("#" where its command begins).
    bool comment() const { return isComment; }
    // The chunk is more than one plain command: a ";" or a second command,
    // a word holding a line break or a CR, or characters glued to a closing
    // brace or quote.
    bool irregular() const { return odd; }

    // The words of a text.
    static QStringList split(const QString& text);
    // `text` as exactly one Tcl word: unchanged when it already reads as one
    // plain word, otherwise braced (or escaped when braces cannot hold it).
    static QString quoted(const QString& text);

private:
    enum Context : char { Brace, Quote, Bracket };

    void feed(QChar c);
    void feedTop(QChar c);
    void feedGroup(QChar c);
    void append(QChar c);
    void startWord();
    void endWord();

    QVector<Context> stack;
    QStringList list;
    QString word;
    bool inWord = false;
    bool afterClose = false;      // a top-level brace or quote group just closed
    bool bracketWordStart = false; // inside brackets: the next character starts a word
    bool escape = false;          // a backslash waits for the character it escapes
    bool commentMode = false;
    bool isComment = false;
    bool commandHasWords = false;
    bool continued = false;       // the last line end was escaped
    bool odd = false;
};
