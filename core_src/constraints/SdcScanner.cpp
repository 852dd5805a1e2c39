/*
 * Cuts text into Tcl words character by character without substituting anything, and tells when a
 * command is complete. feed sends a character to the comment branch, the escape branch, feedTop
 * outside groups, or feedGroup inside braces, quotes and brackets, whose nesting `stack` holds.
 * The state lives on between feedLine calls so that a command can span lines; reset prepares for
 * the next one. Input beyond a simple single command sets `odd`, and scanning goes on.
 */
#include "constraints/SdcScanner.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
        || c == QLatin1Char('\f');
}

// Braces that Tcl can hold in a braced word: balanced, none escaped away at
// the end, no backslash before the final brace.
bool braceable(const QString& text)
{
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            // A final backslash would escape the closing brace that quoted adds.
            if (i + 1 >= text.size())
                return false;
            ++i;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            // `}{` has as many closing as opening braces, but its first one would end the braced
            // word early.
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

} // namespace

void SdcScanner::reset()
{
    stack.clear();
    list.clear();
    word.clear();
    inWord = afterClose = bracketWordStart = escape = false;
    commentMode = isComment = commandHasWords = continued = odd = false;
}

void SdcScanner::feedLine(const QString& line)
{
    continued = false;
    for (const QChar c : line)
        feed(c);
    feed(QLatin1Char('\n'));
}

bool SdcScanner::complete() const
{
    return stack.isEmpty() && !commentMode && !continued && !escape;
}

void SdcScanner::append(QChar c)
{
    // A CR in a word would meet the line feed after it as a CR LF line end
    // when the word ends a written line.
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
        odd = true;
    word.append(c);
}

void SdcScanner::startWord()
{
    if (!commandHasWords && !list.isEmpty())
        odd = true; // a second command in the chunk
    inWord = true;
    commandHasWords = true;
}

void SdcScanner::endWord()
{
    if (!inWord)
        return;
    list.append(word);
    word.clear();
    inWord = false;
    afterClose = false;
}

void SdcScanner::feed(QChar c)
{
    if (commentMode) {
        if (escape)
            escape = false;
        else if (c == QLatin1Char('\\'))
            escape = true;
        else if (c == QLatin1Char('\n'))
            commentMode = false;
        // A backslash right before the line end carries the comment on to the next line.
        if (c == QLatin1Char('\n'))
            continued = commentMode;
        return;
    }
    if (escape) {
        escape = false;
        if (stack.isEmpty() && c == QLatin1Char('\n')) {
            // A backslash at the end of a line joins the next line.
            endWord();
            continued = true;
            return;
        }
        if (!inWord)
            startWord();
        // The backslash stays in the word, so words keep the spelling of the file. An escaped line
        // end inside a group also arrives here and marks the command irregular through append.
        word.append(QLatin1Char('\\'));
        append(c);
        bracketWordStart = false;
        return;
    }
    if (stack.isEmpty())
        feedTop(c);
    else
        feedGroup(c);
}

void SdcScanner::feedTop(QChar c)
{
    if (c == QLatin1Char('\\')) {
        escape = true;
        return;
    }
    if (isBlank(c)) {
        endWord();
        return;
    }
    if (c == QLatin1Char('\n') || c == QLatin1Char(';')) {
        endWord();
        if (c == QLatin1Char(';'))
            odd = true;
        // The next word or `#` now starts a new command.
        commandHasWords = false;
        return;
    }
    if (inWord) {
        if (afterClose) {
            odd = true; // characters after a closing brace or quote
            afterClose = false;
        }
        append(c);
        // Within a word only a bracket opens a group, so `a[b c]d` is one word; braces and quotes
        // do so only as its first character.
        if (c == QLatin1Char('[')) {
            stack.append(Bracket);
            bracketWordStart = true;
        }
        return;
    }
    if (c == QLatin1Char('#') && !commandHasWords) {
        if (!list.isEmpty())
            odd = true;
        else
            isComment = true;
        commentMode = true;
        return;
    }
    startWord();
    append(c);
    if (c == QLatin1Char('{'))
        stack.append(Brace);
    else if (c == QLatin1Char('"'))
        stack.append(Quote);
    else if (c == QLatin1Char('[')) {
        stack.append(Bracket);
        bracketWordStart = true;
    }
}

void SdcScanner::feedGroup(QChar c)
{
    if (c == QLatin1Char('\\')) {
        escape = true;
        return;
    }
    append(c);
    const Context context = stack.last();
    if (context == Brace) {
        // Quotes and brackets are plain characters inside braces; only braces nest.
        if (c == QLatin1Char('{')) {
            stack.append(Brace);
        } else if (c == QLatin1Char('}')) {
            stack.removeLast();
            if (stack.isEmpty())
                afterClose = true;
            bracketWordStart = false;
        }
        return;
    }
    if (context == Quote) {
        if (c == QLatin1Char('[')) {
            stack.append(Bracket);
            bracketWordStart = true;
        } else if (c == QLatin1Char('"')) {
            stack.removeLast();
            if (stack.isEmpty())
                afterClose = true;
            bracketWordStart = false;
        }
        return;
    }
    // Inside brackets: a script whose words may be braced or quoted.
    const bool atWordStart = bracketWordStart;
    // The old value is saved first because a brace or quote opens a group only at the start of a
    // word: in `[f {a]}]` the first `]` belongs to the braces, while in `[f a{]` it closes the
    // bracket.
    bracketWordStart = isBlank(c) || c == QLatin1Char('\n') || c == QLatin1Char(';');
    if (c == QLatin1Char('[')) {
        stack.append(Bracket);
        bracketWordStart = true;
    } else if (c == QLatin1Char(']')) {
        stack.removeLast();
    } else if (atWordStart && c == QLatin1Char('{')) {
        stack.append(Brace);
    } else if (atWordStart && c == QLatin1Char('"')) {
        stack.append(Quote);
    }
}

QStringList SdcScanner::split(const QString& text)
{
    SdcScanner scanner;
    for (const QChar c : text)
        scanner.feed(c);
    // The line end finishes the last word; a word whose group is still open is left out of the
    // list.
    scanner.feed(QLatin1Char('\n'));
    return scanner.list;
}

QString SdcScanner::quoted(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("{}");
    SdcScanner scanner;
    scanner.feedLine(text);
    // Text goes out bare only when the scanner reads it back as one unchanged word, so `[get_ports
    // a]` stays a command substitution while `a b` moves on to braces.
    if (scanner.complete() && !scanner.irregular() && !scanner.comment() && scanner.list.size() == 1
        && scanner.list.first() == text)
        return text;
    if (braceable(text) && !text.contains(QLatin1Char('\n')))
        return QLatin1Char('{') + text + QLatin1Char('}');
    QString out;
    for (const QChar c : text) {
        if (QStringLiteral(" \t;$[]{}\"\\#").contains(c))
            out.append(QLatin1Char('\\'));
        if (c == QLatin1Char('\n'))
            out.append(QStringLiteral("\\n"));
        else
            out.append(c);
    }
    return out;
}
