#pragma once
// Cells and groups built by hand, stand-in work-mode rows, and the real
// tools that judge the written files.

#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellPin.h"
#include "celllib/CellWorkMode.h"
#include "celllib/LibCell.h"
#include "usercells/WorkModeChoice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

class FakeChoice : public WorkModeChoice
{
public:
    FakeChoice(CellWorkMode* mode, int index, QString value, QStringList lines = {})
        : mode(mode), index(index), value(std::move(value)), lines(std::move(lines)) {}
    CellWorkMode* getWorkMode() const override { return mode; }
    int getCurrentIndex() const override { return index; }
    QString getCurrentValue() const override { return value; }
    QStringList toText() const override { return lines; }

    CellWorkMode* mode;
    int index;
    QString value;
    QStringList lines;
};

inline CellPin* pin(const QString& name, PinDirection dir, const QString& value = QString())
{
    auto* p = new CellPin(name, dir);
    p->value = value;
    return p;
}

// A bus of `width` bits named <name>_<i>; `tied` maps bit index to value.
inline CellBus* bus(const QString& name, PinDirection dir, int width, bool hard,
                    const QList<QPair<int, QString>>& tied = {})
{
    auto* b = new CellBus(name, dir, hard);
    b->type = PIN_TYPE_BUS;
    for (int i = 0; i < width; ++i)
        b->addPin(QStringLiteral("%1_%2").arg(name).arg(i));
    for (const auto& t : tied)
        b->getPinByName(QStringLiteral("%1_%2").arg(name).arg(t.first))->value = t.second;
    return b;
}

// The library cell of the wrapper example: ADD4 with input bus A (bit 1
// tied to 1), B, CI tied to 1'b0 and output S.
inline LibCell* add4Cell()
{
    auto* cell = new LibCell(QStringLiteral("ADD4"));
    cell->inputPins << bus(QStringLiteral("A"), DIRECTION_INPUT, 2, false, {{1, QStringLiteral("1")}});
    cell->inputPins << pin(QStringLiteral("B"), DIRECTION_INPUT);
    cell->inputPins << pin(QStringLiteral("CI"), DIRECTION_INPUT, QStringLiteral("1'b0"));
    cell->outputPins << pin(QStringLiteral("S"), DIRECTION_OUTPUT);
    return cell;
}

inline void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
}

inline QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs a real tool in `dir`; exit code -1 when it could not start.
inline ToolRun runTool(const QString& program, const QStringList& args, const QString& dir)
{
    ToolRun result;
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return result;
    p.waitForFinished(60000);
    result.output = QString::fromUtf8(p.readAll());
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return result;
}
