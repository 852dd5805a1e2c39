// The HDL netlist reader: the first byte picks the file's language (bit 0:
// Verilog or VHDL) and the use (bit 1: the module lister or a whole read
// with a chip and its IO, macro and IP cells); the rest is the file.
#include "CoreFuzzSupport.h"
#include "config/KelProjectChip.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/HdlCircuitReader.h"
#include "placement/InoutData.h"
#include "placement/InstanceLibData.h"

namespace {

struct Library {
    KelProjectChip chip;
    QList<InstanceLibData*> cells;

    Library()
    {
        chip.chip_io_types = QStringList{QStringLiteral("IO")};
        chip.chip_another_types = QStringList{QStringLiteral("RAM")};
        chip.chip_le_types = QStringList{QStringLiteral("LE")};
        add("IBUF", "IO", CELL_IO, INPUT_PORT);
        add("OBUF", "IO", CELL_IO, OUTPUT_PORT);
        add("RAM256X8", "RAM", CELL_MACRO, NONE_PORT);
        add("ADD2", "LE", CELL_IP, NONE_PORT);
    }
    ~Library() { qDeleteAll(cells); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    void add(const char* name, const char* group, CellType kind, PortType type)
    {
        auto* cell = new InstanceLibData();
        cell->name = QString::fromLatin1(name);
        cell->destCellType = QString::fromLatin1(group);
        cell->dataType = kind;
        cell->type = type;
        cell->pins << new InoutData(QStringLiteral("I"), QString(), PIN_EXTERNAL, INPUT_PORT)
                   << new InoutData(QStringLiteral("O"), QString(), PIN_EXTERNAL, OUTPUT_PORT);
        cells << cell;
    }
};

// Kept to the end and destroyed there: the leak check at exit must see
// nothing of the harness's own.
std::unique_ptr<ProgramData> model;
std::unique_ptr<Library> library;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        library = std::make_unique<Library>();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    if (size < 1)
        return 0;
    const std::string path = fuzz::scratchPath((data[0] & 1) ? "netlist.vhd" : "netlist.v");
    fuzz::writeFile(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const QString file = QString::fromStdString(path);
    HdlCircuitReader reader(&library->chip, library->cells, model.get());
    if (data[0] & 2) {
        reader.readFile(file);
    } else {
        reader.read({file}, QString());
        std::unique_ptr<HdlCircuit> circuit = reader.takeCircuit();
    }
    return 0;
}
