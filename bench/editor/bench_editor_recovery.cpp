// Typing 1,000 characters (digits and blanks) into a 10 MB Verilog file in
// an editor tab (EditorWidget, as the main window makes it, at the file's
// end) with its recovery copy on (the writer's own delays: 2 s after the
// last change, at most 10 s after the first one not yet kept) against off.
// One editor, so both arms type into the same document: the arms take
// turns of 100 characters (each key sent, then the event loop run once, as
// the window does between keys), ten turns each; a turn of the copy off
// has its document's signal cut and nothing pending, so a load that comes
// and goes on the machine falls on both arms alike. A turn of 100 keys
// lasts longer than the longest wait, so each turn with the copy on takes
// and writes a copy while keys come (the window's thread copies the text,
// the writer's thread writes and syncs it). Counters: each arm's time, the
// ratio, the longest key of each arm, the copies written.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "programdata/ProgramData.h"
#include "recovery/RecoveryWriter.h"

namespace {

const qint64 kTargetSize = 10 * 1024 * 1024;
const int kTyped = 1000;

QString largeVerilog(QTemporaryDir& dir)
{
    QFile source(QStringLiteral("/usr/share/yosys/simlib.v"));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray chunk = source.readAll();
    const QString path = dir.path() + QStringLiteral("/large.v");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    for (qint64 written = 0; written < kTargetSize; written += chunk.size())
        out.write(chunk);
    return path;
}

void BM_TypeIntoLargeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = largeVerilog(dir);
    if (path.isEmpty()) {
        state.SkipWithError("simlib.v not installed");
        return;
    }
    ProgramData data{QStringLiteral("/nowhere/bin")};
    recovery::RecoveryWriter* writer =
        recovery::RecoveryWriter::install(&data, QStringLiteral("terrant"), dir.filePath("recovery"));
    EditorWidget page(&data, nullptr);
    SCodeEditor* editor = page.getEditor();
    recovery::RecoveryDocument* copy = page.recovery();
    page.resize(1000, 800);
    page.show();
    editor->openFile(path);
    editor->setModified(false);
    editor->setFocus();
    // The lexer's first colouring is the load's, not the typing's.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // At the end: a change restyles the text after it, the same with copies
    // on or off.
    editor->gotoPos(editor->length());

    const int turns = 10;
    const int perTurn = kTyped / turns;
    qint64 spent[2] = {0, 0};
    qint64 longest[2] = {0, 0};
    int copies = 0;
    int typed = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2 * turns; ++turn) {
            const int on = turn % 2;
            if (on)
                QObject::connect(editor, &SCodeEditor::textChanged, copy, &recovery::RecoveryDocument::changed);
            else
                QObject::disconnect(editor, &SCodeEditor::textChanged, copy, &recovery::RecoveryDocument::changed);
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < perTurn; ++i, ++typed) {
                const qint64 key = clock.nsecsElapsed();
                // Digits and blanks: no keyword completion pops up.
                QTest::keyClick(editor, typed % 8 == 7 ? ' ' : char('0' + typed % 10));
                QCoreApplication::processEvents();
                longest[on] = qMax(longest[on], clock.nsecsElapsed() - key);
            }
            spent[on] += clock.nsecsElapsed();
            if (on) {
                writer->waitForWrites();
                const QString name = copy->copyName();
                copies += name.isEmpty() ? 0 : 1;
                // Nothing of this turn is left pending for the next.
                copy->clean();
                writer->waitForWrites();
            }
        }
    }
    state.counters["off_ms"] = double(spent[0]) / 1e6;
    state.counters["on_ms"] = double(spent[1]) / 1e6;
    state.counters["on_per_off"] = spent[0] ? double(spent[1]) / double(spent[0]) : 0;
    state.counters["longest_key_off_ms"] = double(longest[0]) / 1e6;
    state.counters["longest_key_on_ms"] = double(longest[1]) / 1e6;
    state.counters["copies_written"] = copies;
    state.counters["typed_per_arm"] = typed / 2;
}
BENCHMARK(BM_TypeIntoLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
