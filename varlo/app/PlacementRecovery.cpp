// The main window's recovery copies of the placement work: the copy kept
// while the placement is not what its files hold, the question about the
// copies a gone Varlo left for the circuit just opened, and their restore.
#include "Placement_GUI.h"

#include "pinplanner/PinPlanner.h"
#include "pinplanner/WorkCopy.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"
#include "scene/WireSystem.h"
#include "varlopanels/WiresDock.h"
#include "view/GraphicView.h"

#include "config/KelProjectChip.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "recovery/RecoveryQuestion.h"
#include "recovery/RecoveryWriter.h"
#include "ui/messageBox.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStatusBar>

#include <algorithm>

using recovery::RecoveryCopy;
using recovery::RecoveryStore;
using recovery::RecoveryWriter;

namespace {

// Edits and finished console commands mark the placement changed, and takePlacementCopy() then
// builds the copy that RecoveryDocument asks for, or answers that there is nothing to keep.
// Saving, giving up the work or quitting clears it through dropPlacementCopy(). In the other
// direction, offerRecoveredWork() runs once the command line's files are open, picks the copies
// whose circuitFields() match, and hands the latest to restoreRecoveredWork(). Two members tie
// this together: circuitBase, the digest of the circuit's inputs, and lastPlacementCopy, which
// stands in while a load leaves the live state half built.
const QString kProgram = QStringLiteral("varlo");
const QString kKind = QStringLiteral("placement");
const QString kPinPlanner = QStringLiteral("pinplanner");
const QString kDefault = QStringLiteral("default");

// Links and relative parts are resolved so that two spellings of one file compare equal.
// canonicalFilePath() is empty for a file that does not exist, so the absolute path stands in
// then.
QString realPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

// The base of the file at `path` as it is now; the unknown base when it
// cannot be digested.
QByteArray fileBase(const QString& path, qint64 maxBytes)
{
    DiskCopy now(maxBytes);
    now.noteCurrent(path);
    return recovery::baseOfDigest(now.contentDigest());
}

} // namespace

// Runs at the end of the constructor, because the callbacks set here reach the planner, the status
// bar and the console.
void Placement_GUI::createPlacementCopy()
{
    RecoveryWriter* writer = RecoveryWriter::install(data, kProgram);
    connect(writer, &RecoveryWriter::copyFailed, this,
            [this](const QString& folder, const QString& reason) { tellCopyFailure(folder, reason); });
    // The window is the parent, yet its destructor deletes this object first, while the planner
    // and the circuit that the callback reads still exist.
    placementCopy = new recovery::RecoveryDocument(
        data, kKind, [this](RecoveryCopy* copy) { return takePlacementCopy(copy); }, this);
    connect(scene()->actionStack(), &ActionStack::edited, this, &Placement_GUI::notePlacementWork);
}

void Placement_GUI::notePlacementWork()
{
    // placementCopy is null until the constructor ends and again during destruction. The flag is
    // the one mayDropPlacementWork() tests, so a run that does not ask before dropping work marks
    // no changes either.
    if (placementCopy && asksBeforeDroppingWork)
        placementCopy->changed();
}

void Placement_GUI::tellCopyFailure(const QString& folder, const QString& reason)
{
    // The two-argument arg() fills both places at once, so a "%2" inside the folder's name is not
    // taken for a place.
    const QString text = locale()->recovery.CopyNotWritten12.arg(folder, reason);
    statusBarWidget->showMessage(text);
    // slotMessageToConsole() reads the word before the colon to count warnings while a load is
    // being counted.
    slotMessageToConsole(locale()->messages.Warning + QStringLiteral(": ") + text);
}

QMap<QString, QString> Placement_GUI::circuitFields() const
{
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("chip"), currentChip ? currentChip->chip_name : QString());
    fields.insert(QStringLiteral("mode"), pinPlanner() ? kPinPlanner : kDefault);
    // For display only: fitsOpenCircuit() does not compare the name.
    fields.insert(QStringLiteral("name"), circuitName);
    if (pinPlanner()) {
        QStringList files;
        for (const QString& file : hdlFiles)
            files << realPath(file);
        // The order counts: a copy made for a.v, b.v does not fit a circuit opened as b.v, a.v.
        fields.insert(QStringLiteral("files"), files.join(QLatin1Char('\n')));
        fields.insert(QStringLiteral("top"), planner->topModuleName());
    } else {
        fields.insert(QStringLiteral("circuit"), realPath(circuitFilePath));
    }
    return fields;
}

// Compares which circuit it is, not what its files hold. A copy whose files have changed since
// still fits, and offerRecoveredWork() adds a note to it.
bool Placement_GUI::fitsOpenCircuit(const RecoveryCopy& copy) const
{
    if (copy.kind != kKind)
        return false;
    const QMap<QString, QString> now = circuitFields();
    QStringList keys{QStringLiteral("chip"), QStringLiteral("mode")};
    keys << (pinPlanner() ? QStringList{QStringLiteral("files"), QStringLiteral("top")}
                          : QStringList{QStringLiteral("circuit")});
    // A missing key must refuse by itself: value() gives an empty string for it, which would
    // equal, say, an empty top module name.
    for (const QString& key : keys)
        if (!copy.fields.contains(key) || copy.fields.value(key) != now.value(key))
            return false;
    return true;
}

QByteArray Placement_GUI::circuitInputsBase() const
{
    if (!pinPlanner())
        return fileBase(circuitFilePath, maxDigestBytes);
    // Every file of the reading, in order, and the top module.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& file : hdlFiles) {
        const QByteArray base = fileBase(file, maxDigestBytes);
        // One file without a digest makes the whole base unknown, since a hash over the remaining
        // files would look like a valid one.
        if (base == recovery::unknownBase)
            return base;
        // The zero bytes keep neighbouring parts apart. Without them "ab" followed by "c" would
        // hash the same as "a" followed by "bc".
        hash.addData(realPath(file).toUtf8() + '\0' + base + '\0');
    }
    hash.addData(planner->topModuleName().toUtf8());
    return recovery::baseOfDigest(hash.result());
}

// Digests the inputs at the time of the call. Copies taken later carry this stored value, so a
// file changed on disk afterwards does not slip into their base.
void Placement_GUI::noteCircuitBase()
{
    circuitBase = keepsRecoveryCopies() ? circuitInputsBase() : QByteArray();
}

void Placement_GUI::notePlacementSource(const QString& path)
{
    placementSource = path;
}

// Returning false means there is no copy to keep. The order of the tests matters: the half-loaded
// state must be caught before the live circuit and its digests are looked at.
bool Placement_GUI::takePlacementCopy(RecoveryCopy* copy)
{
    if (!keepsRecoveryCopies())
        return false;
    // A load or an opening midway: the copy taken before stands.
    if (busyLoading || circuitData.loadOpen() || keptCircuit.kept) {
        if (!lastPlacementCopy)
            return false;
        *copy = *lastPlacementCopy;
        return true;
    }
    if (!currentChip || circuitFilePath.isEmpty() || circuitData.instances().isEmpty()
        || savedPlacement.holds(placementDigests(), pinPlanner())) {
        // Forgotten here too, or a load starting later would hand back a copy of work that is
        // already saved or gone.
        lastPlacementCopy.reset();
        return false;
    }
    copy->path = realPath(circuitFilePath);
    copy->title = circuitName;
    copy->base = circuitBase.isEmpty() ? QByteArray(recovery::unknownBase) : circuitBase;
    copy->fields = circuitFields();
    if (!placementSource.isEmpty()) {
        copy->fields.insert(QStringLiteral("placement"), realPath(placementSource));
        // The digest is the one noted for the file earlier, not one of the disk now, so that a
        // later change of the file can be noticed when the copy is offered.
        const auto known = fileCopies.constFind(fileIdentity(placementSource));
        copy->fields.insert(QStringLiteral("placement.base"),
                            QString::fromLatin1(recovery::baseOfDigest(
                                known == fileCopies.constEnd() ? QByteArray() : known->contentDigest())));
    }
    copy->content = workcopy::encode(workcopy::named(planner->work()));
    lastPlacementCopy = std::make_unique<RecoveryCopy>(*copy);
    return true;
}

QString Placement_GUI::recoveredDocumentName(const RecoveryCopy& copy) const
{
    const LocaleRecovery& t = locale()->recovery;
    return (copy.fields.value(QStringLiteral("mode")) == kPinPlanner ? t.VarloPins123 : t.VarloPlacement123)
        .arg(copy.fields.value(QStringLiteral("name")), copy.fields.value(QStringLiteral("chip")), copy.path);
}

// Needs the circuit already open, since the copies are matched against its fields and circuitBase.
void Placement_GUI::offerRecoveredWork()
{
    if (!keepsRecoveryCopies() || programEnding() || busyLoading || !currentChip || circuitFilePath.isEmpty()
        || circuitData.instances().isEmpty())
        return;
    RecoveryWriter* writer = RecoveryWriter::of(data);
    if (!writer)
        return;
    QList<RecoveryStore::Entry> offers;
    // Names deferred earlier in this run are skipped, so the same copy is not asked about twice.
    for (const RecoveryStore::Entry& entry : writer->store().leftBehind(kProgram))
        if (!writer->deferred().contains(entry.name) && fitsOpenCircuit(entry.copy))
            offers << entry;
    if (offers.isEmpty())
        return;
    // The latest first: Restore applies it.
    std::stable_sort(offers.begin(), offers.end(), [](const RecoveryStore::Entry& a, const RecoveryStore::Entry& b) {
        // With copies changed at 10:00, 10:40 and 10:20 the order becomes 10:40, 10:20, 10:00: the
        // first is restored and the other two are deferred.
        return a.copy.changed > b.copy.changed;
    });
    const LocaleRecovery& t = locale()->recovery;
    // Filled in the order of offers, so one index means the same copy in both lists further down.
    QList<recovery::OfferedCopy> listed;
    for (const RecoveryStore::Entry& entry : offers) {
        const RecoveryCopy& copy = entry.copy;
        QStringList notes;
        // Gone, unreadable or too large to digest: not the same files.
        if (!copy.base.startsWith("sha1:") || copy.base != circuitBase)
            notes << t.VarloNetlistChanged;
        const QString placement = copy.fields.value(QStringLiteral("placement"));
        if (!placement.isEmpty()) {
            const QByteArray base = copy.fields.value(QStringLiteral("placement.base")).toLatin1();
            // The placement file is digested now and compared with the base in the copy. A copy
            // without a placement file gets no such note.
            if (!base.startsWith("sha1:") || fileBase(placement, maxDigestBytes) != base)
                notes << t.VarloPlacementFileChanged1.arg(placement);
        }
        recovery::OfferedCopy offered;
        offered.document = recoveredDocumentName(copy);
        offered.changed = copy.changed;
        offered.changedOnDisk = !notes.isEmpty();
        offered.changeNote = notes.join(QStringLiteral("; "));
        listed << offered;
    }
    MessageBoxReporter box(this);
    const recovery::OfferAnswer answer = recovery::offerAnswer(box.report(recovery::recoveryQuestion(*locale(), listed)));
    if (answer == recovery::OfferAnswer::Later) {
        // Later removes nothing: the copies stay in the store and are only passed over for the
        // rest of this run.
        for (const RecoveryStore::Entry& entry : offers)
            writer->deferred().insert(entry.name);
        return;
    }
    if (answer == recovery::OfferAnswer::Discard) {
        for (const RecoveryStore::Entry& entry : offers) {
            QString reason;
            // A copy that cannot be removed is reported and the loop goes on to the others.
            if (!writer->store().remove(entry.name, &reason))
                slotMessageToConsole(locale()->messages.Warning + QStringLiteral(": ")
                                     + QStringLiteral("the copy %1 could not be removed: %2")
                                           .arg(writer->store().pathOf(entry.name), reason));
        }
        return;
    }
    // One placement at a time: the latest copy; the older ones wait.
    for (int i = 1; i < offers.size(); ++i) {
        writer->deferred().insert(offers.at(i).name);
        slotMessageToConsole(QStringLiteral("Info: the older copy of %1 (last changed %2) is kept for the next start.")
                                 .arg(listed.at(i).document, recovery::changeTime(listed.at(i).changed)));
    }
    QString reason;
    if (!restoreRecoveredWork(offers.first().name, offers.first().contentBytes, &reason)) {
        writer->deferred().insert(offers.first().name);
        // Names and reasons are escaped because the box may show its text as HTML, where a "<" in
        // a path would start a tag.
        messageBox(this, QMessageBox::Warning, locale()->messages.Warning,
                   t.NotRestored12.arg(listed.first().document.toHtmlEscaped(), reason.toHtmlEscaped()),
                   locale()->buttons.Ok);
    }
}

// Every failure returns before the scene is touched, so the open placement stays as it was and
// reason tells why.
bool Placement_GUI::restoreRecoveredWork(const QString& entry, qint64 contentBytes, QString* reason)
{
    const RecoveryWriter* writer = RecoveryWriter::of(data);
    // Tested on the size the store listed, before the content is loaded into memory.
    if (contentBytes > workcopy::maxBytes) {
        *reason = QStringLiteral("it holds more than %1 bytes").arg(workcopy::maxBytes);
        return false;
    }
    // Read before it is taken: a copy that cannot be read stays as it is.
    RecoveryCopy read;
    workcopy::NamedWork work;
    if (!writer->store().load(entry, &read, reason) || !workcopy::decode(read.content, &work, reason))
        return false;
    RecoveryCopy taken;
    if (!placementCopy->adopt(entry, &taken, reason))
        return false;
    // The copy may have changed between the reading and the taking. It is decoded again only then,
    // and what was taken is what gets restored.
    if (taken.content != read.content && !workcopy::decode(taken.content, &work, reason))
        return false;

    QStringList missing;
    // The copy holds names, which are looked up in the open chip and circuit. Those not found are
    // listed in missing and reported, and the rest is still restored.
    const PinPlanner::Work resolved = workcopy::resolve(work, chipCells, circuitData, &missing);
    for (const QString& line : missing)
        slotMessageToConsole(locale()->messages.Warning + QStringLiteral(": ") + line);
    scene()->setSelection({}, false);
    pinPlannerTools()->restoreWork(resolved);
    // The wires of the cells placed, as after a load; the instances' rows
    // show their types and unites.
    scene()->wireSystem()->genLines();
    scene()->rebuildWires();
    // The steps recorded so far belong to the placement just replaced, so undoing them would act
    // on the wrong state.
    scene()->clearActionStack();
    buildCircuitTree();
    wiresDockWidget->applyCheckStates();
    refreshInfoTables();
    graphicView->update();
    const QString text = locale()->recovery.VarloRestored1.arg(recoveredDocumentName(taken));
    showStatusMessage(text);
    slotMessageToConsole(QStringLiteral("Info: ") + text);
    // The copy is this run's now, of the work as restored.
    placementCopy->writeNow();
    return true;
}

// The caller passes the digests it has just computed. After one kind is saved in pin planner mode
// the other may still be unsaved; holds() is then false and the copy is marked changed instead of
// dropped.
void Placement_GUI::settlePlacementCopy(const SavedPlacement::Digests& now)
{
    if (!keepsRecoveryCopies())
        return;
    if (circuitData.instances().isEmpty() || savedPlacement.holds(now, pinPlanner()))
        dropPlacementCopy();
    else
        notePlacementWork();
}

void Placement_GUI::dropPlacementCopy()
{
    if (!placementCopy)
        return;
    placementCopy->clean();
    // Without this a callback during a load would bring the dropped work back.
    lastPlacementCopy.reset();
}

// Called before exitHandler(), which may end the process at once through Tcl_Exit(), so writes
// still under way have to finish here.
void Placement_GUI::endPlacementCopy()
{
    dropPlacementCopy();
    if (RecoveryWriter* writer = RecoveryWriter::of(data))
        writer->waitForWrites();
}
