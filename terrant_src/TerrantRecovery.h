#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class EditorWidget;
class ProgramData;
class ZK_GUI;

namespace recovery {
class RecoveryWriter;
struct RecoveryCopy;
}

// Terrant's side of the recovery copies: the writer installed on the
// program data (the editor tabs, the SDC editor, the style-sheet window and
// the block wizard keep their unsaved work through it), a copy that cannot
// be written told in the main window's status bar and Output panel, and,
// whenever a project opens, the one question about the copies an earlier
// run left behind for that project or for none: Restore puts each back as
// unsaved work in its window (a copy whose file changed on disk since
// beside the file, in a tab of its own), Discard removes them, Later keeps
// them for the next start.
class TerrantRecovery : public QObject
{
    Q_OBJECT

public:
    TerrantRecovery(ProgramData* programData, QObject* parent);

    // Asks about the copies left behind for the open project of `gui`'s
    // program and those of no project, each once per run.
    void offer(ZK_GUI* gui);

private:
    struct Offer;
    QString documentName(const recovery::RecoveryCopy& copy) const;
    // The copy's work is no longer the content of the file it was based on.
    bool changedOnDisk(const recovery::RecoveryCopy& copy) const;
    // Puts the copy `entry` back into `page` as unsaved text; false with
    // `*reason` when it could not be taken.
    bool restoreInto(ZK_GUI* gui, EditorWidget* page, const QString& entry, QString* reason);
    // The copy beside its file: a new unnamed tab titled after it.
    bool restoreBeside(ZK_GUI* gui, const Offer& offer, QString* reason);
    bool restore(ZK_GUI* gui, const Offer& offer, QString* reason);
    void tellFailure(const QString& folder, const QString& reason);

    ProgramData* programData;
    QPointer<recovery::RecoveryWriter> writer;
    QPointer<ZK_GUI> window;
};
