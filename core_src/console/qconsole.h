#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextEdit>

class QMimeData;
class QTimer;

// A command console on a QTextEdit. The document holds a welcome text, the
// output of earlier commands and, at its end, a prompt followed by the command
// being typed. Only the edit zone (everything after the prompt) can be changed;
// the rest can be selected and copied. Keeps a history for Up/Down, a script
// of the commands that succeeded, completes with Tab and colours its output.
// A subclass gives commands their meaning through the three virtual
// operations; the base only records them.
class QConsole : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QColor defaultColor READ getDefaultColor WRITE setDefaultColor)
    Q_PROPERTY(QColor errorColor READ getErrorColor WRITE setErrorColor)
    Q_PROPERTY(QColor infoColor READ getInfoColor WRITE setInfoColor)
    Q_PROPERTY(QColor warningColor READ getWarningColor WRITE setWarningColor)
    Q_PROPERTY(QColor completionColor READ getCompletionColor WRITE setCompletionColor)
    Q_PROPERTY(QColor commandColor READ getCommandColor WRITE setCommandColor)

public:
    explicit QConsole(QWidget* parent = nullptr, const QString& welcomeText = QString());
    ~QConsole() override;

    // Sets the prompt; writes it at once when `display` is set.
    void setPrompt(const QString& newPrompt, bool display = true);
    QString getPrompt() const { return prompt; }

    // Runs one command and shows its result (error colour when the code is not
    // 0). With `writeCommand` the command is first written after a prompt as
    // if typed. On failure the result text goes to `*result` when given.
    // Returns the command's code.
    int execCommand(const QString& command, bool writeCommand = true, bool showPrompt = true,
                    QString* result = nullptr);
    // The two halves of execCommand for a command the caller runs itself:
    // the command written after a prompt as if typed, then its result (error
    // colour when `error`) and, when asked, a new prompt.
    void writeCommand(const QString& command);
    void writeResult(const QString& result, bool error, bool showPrompt);

    // Replaces the prompt line by `command`, coloured by the first kind word
    // found in it (Warning, Error, Info or their Russian forms), then writes a
    // new prompt.
    void sendMessage(const QString& command);

    // Writes the recorded script (the commands that succeeded), one per line.
    // 0, or -1 when the file cannot be written (why in `*reason`).
    int saveScript(const QString& fileName, QString* reason = nullptr);

    // Empties the document, the history and the recorded script and shows
    // `welcomeText`; writes no prompt.
    void reset(const QString& welcomeText = QString());

    void setFont(const QFont& f);

    // Turns the backslashes of every word that is a Windows drive path
    // ("C:\dir\file") into slashes; other text is left alone.
    static void correctPathName(QString& pathName);

    // Evaluation hooks. The base accepts every command as complete, records
    // it without running it, and suggests nothing.
    virtual bool isCommandComplete(const QString& command);
    virtual QString interpretCommand(const QString& command, int* res);
    virtual QStringList suggestCommand(const QString& cmd, QString& prefix);

    QColor getDefaultColor() const { return defaultColor; }
    void setDefaultColor(const QColor& c) { defaultColor = c; }
    QColor getErrorColor() const { return errorColor; }
    void setErrorColor(const QColor& c) { errorColor = c; }
    QColor getInfoColor() const { return infoColor; }
    void setInfoColor(const QColor& c) { infoColor = c; }
    QColor getWarningColor() const { return warningColor; }
    void setWarningColor(const QColor& c) { warningColor = c; }
    QColor getCompletionColor() const { return completionColor; }
    void setCompletionColor(const QColor& c) { completionColor = c; }
    QColor getCommandColor() const { return commandColor; }
    void setCommandColor(const QColor& c) { commandColor = c; }

signals:
    void commandWillBeExecuted(const QString& command);
    void commandExecuted(const QString& command);

public slots:
    // Cut and delete that leave everything outside the edit zone alone.
    void cut();
    void del();
    // Writes the prompt at the cursor and starts a new edit zone.
    void displayPrompt();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

    // Shows text written by the program while it runs (an output channel):
    // every write continues the open output line, each line feed starts a
    // new one. While the console waits at its prompt the text goes above the
    // prompt line, so a half-typed command stays as it is. Writes are
    // gathered and shown on the next pass of the event loop or before
    // anything else is added to the document, whichever comes first.
    void writeOutput(const QString& text, const QColor& color);
    void flushOutput();

    // While a command runs: a line of its own at the end, without a
    // prompt, takes what the user types (output goes above it), so the
    // running command's text stays as it was. Once the command is over its
    // result is written and the typed text follows the new prompt.
    void startRunningLine();

    // The typed command: the edit zone's text, from the end of the prompt to
    // the end of the document (several lines while a command is incomplete).
    QString getCurrentCommand() const;
    void replaceCurrentCommand(const QString& newCommand);

    bool isInEditionZone(int position) const;
    bool isCursorInEditionZone() const;
    bool isSelectionInEditionZone() const;

    QColor defaultColor;
    QColor errorColor;
    QColor infoColor;
    QColor warningColor;
    QColor completionColor;
    QColor commandColor;
    int oldPosition = 0;
    int promptLength = 0;
    QString prompt;
    QStringList history;
    QStringList recordedScript;
    int historyIndex = 0;
    int promptParagraph = 0;

private:
    void setHome(bool select);
    bool handleBackspaceKeyPress() const;
    void handleReturnKeyPress();
    void handleTabKeyPress();
    void handleUpKeyPress();
    void handleDownKeyPress();
    // Appends `text` as a new paragraph at the end in the current format,
    // always as plain text.
    void appendParagraph(const QString& text);
    void moveCursorToEnd();
    int promptEndPosition() const;

    void insertOutput(const QString& text, const QColor& color);

    struct PendingOutput {
        QString text;
        QColor color;
    };
    QList<PendingOutput> pendingOutput;
    QTimer* outputTimer = nullptr;

    // The prompt line is the last thing in the document and nothing runs.
    bool promptActive = false;
    // The last output line has had no line feed yet.
    bool outputLineOpen = false;
    // Commands being executed: more than one while one runs (a second one
    // typed, which the interpreter refuses).
    int executing = 0;
    // The edit line is the running command's typing line.
    bool runningLine = false;
    // Removes the running command's typing line; the text typed on it.
    QString takeRunningLine();
};
