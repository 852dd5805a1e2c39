/*
 * Gives netlist tests a small chip, a library of cells and a reader that has already read their
 * source text. The constructor fills the chip and the library, so a test only writes its files and
 * passes the paths to read(), which returns the reader for inspection. The static helpers turn
 * results into strings that are easy to compare. GoogleTest makes a new fixture for each test, but
 * the program model is shared by the whole process, so a change to it is seen by later tests.
 */
#pragma once
// Helpers of the netlist reader tests: source files in a temporary folder,
// a chip with IO, macro and logic-element types, and its library cells.

#include "config/KelProjectChip.h"
#include "hdl/MacroBlock.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/HdlCircuitReader.h"
#include "hdlnetlist/NetlistModule.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "programdata/ProgramData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class NetlistTest : public ::testing::Test
{
protected:
    NetlistTest()
    {
        // The group given to addCell() below is a name from one of these three lists.
        chip.chip_io_types = QStringList{QStringLiteral("IO")};
        chip.chip_another_types = QStringList{QStringLiteral("RAM")};
        chip.chip_le_types = QStringList{QStringLiteral("LE")};
        // IBUF: pad in, O to the core; OBUF: I from the core, pad out.
        addCell("IBUF", "IO", INPUT_PORT, CELL_IO, {{"I", PIN_EXTERNAL, INPUT_PORT}, {"O", PIN_INTERNAL, OUTPUT_PORT}});
        addCell("OBUF", "IO", OUTPUT_PORT, CELL_IO, {{"I", PIN_INTERNAL, INPUT_PORT}, {"O", PIN_EXTERNAL, OUTPUT_PORT}});
        addCell("IOBUF", "IO", INOUT_PORT, CELL_IO,
                {{"PAD", PIN_EXTERNAL, INOUT_PORT}, {"I", PIN_INTERNAL, INPUT_PORT}, {"O", PIN_INTERNAL, OUTPUT_PORT}});
        addCell("DSP48", "RAM", NONE_PORT, CELL_MACRO, {});
        addCell("RAM256X8", "RAM", NONE_PORT, CELL_MACRO, {});
        addCell("ADD2", "LE", NONE_PORT, CELL_IP, {});
        addCell("LUT4", "LE", NONE_PORT, CELL_LE, {});
        addCell("$_DFF_P_", "RAM", NONE_PORT, CELL_MACRO, {});
    }
    // The fixture owns the cells and readers get the same pointers, so a reader must not be used
    // once the fixture is gone.
    ~NetlistTest() override { qDeleteAll(library); }

    struct Pin {
        const char* name;
        PinType pinType;
        PortType io;
    };
    // The type is the direction of an IO cell's pad and NONE_PORT for the other cells; the
    // direction of a single pin is in its own entry.
    void addCell(const char* name, const char* group, PortType type, CellType kind, const QList<Pin>& pins)
    {
        auto* cell = new InstanceLibData();
        cell->name = QString::fromUtf8(name);
        cell->destCellType = QString::fromUtf8(group);
        cell->type = type;
        cell->dataType = kind;
        for (const Pin& pin : pins)
            cell->pins << new InoutData(QString::fromUtf8(pin.name), QString(), pin.pinType, pin.io);
        library << cell;
    }

    // Makes missing folders, so a name may contain a path, and replaces a file of the same name.
    // The path is returned even if opening fails. The file is closed on return, so a reader sees
    // the full text.
    QString write(const QString& name, const QByteArray& text) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
        return path;
    }

    // A reader over the chip (or none) that has read `files`.
    std::unique_ptr<HdlCircuitReader> read(const QStringList& files, const QString& top = QString(),
                                           bool withChip = true)
    {
        auto reader = std::make_unique<HdlCircuitReader>(withChip ? &chip : nullptr, library, &data);
        reader->read(files, top);
        return reader;
    }
    // A reader that has read one Verilog text as "m.v".
    std::unique_ptr<HdlCircuitReader> readVerilog(const QByteArray& text, const QString& top = QString())
    {
        // Each call overwrites the same "m.v"; use write() and read() for several files.
        return read({write(QStringLiteral("m.v"), text)}, top);
    }

    static QStringList names(const QList<ModulePort*>& list)
    {
        QStringList result;
        for (const ModulePort* p : list)
            result << p->name;
        return result;
    }
    static QStringList names(const QList<MacroBlock*>& list)
    {
        QStringList result;
        for (const MacroBlock* b : list)
            result << b->name;
        return result;
    }
    static QStringList messages(const HdlCircuitReader& reader)
    {
        QStringList result;
        for (const LogMessage& m : reader.log.entries)
            result << QStringLiteral("%1 %2").arg(m.type).arg(m.text);
        return result;
    }
    // Joins six bounds, end before start, with empty ones kept so that positions are fixed: a
    // plain [7:0] gives "7|0||||".
    static QString bounds(const ModulePort* p)
    {
        return QStringList{p->endIndexVector, p->startIndexVector, p->endIndexArr1, p->startIndexArr1,
                           p->endIndexArr2, p->startIndexArr2}
            .join(QLatin1Char('|'));
    }

    QTemporaryDir dir;
    // One program model for all tests of the process (its start-up is slow).
    static ProgramData& model()
    {
        // Made on the first call and not deleted, so no destructor runs at exit.
        static ProgramData* shared = new ProgramData(QStringLiteral("/nowhere/bin"));
        return *shared;
    }
    ProgramData& data = model();
    KelProjectChip chip;
    QList<InstanceLibData*> library;
};
