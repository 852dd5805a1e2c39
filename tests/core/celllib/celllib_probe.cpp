// Prints the cell library loaded from a cell-defines file and library Tcl
// files: celllib_probe CELLS.def [LIBRARY.tcl ...]
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryCommands.h"
#include "celllib/CellLibraryLoader.h"
#include "CellLibraryDump.h"
#include "hdl/HDLFileData.h"

#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: celllib_probe CELLS.def [LIBRARY.tcl ...]\n");
        return 2;
    }
    // The commands must exist in the interpreter before the library files that use them are
    // evaluated.
    registerCellLibraryCommands();
    QStringList libraries;
    for (int i = 2; i < argc; ++i)
        libraries << QString::fromLocal8Bit(argv[i]);
    CellLibraryLoader loader;
    const CellLibraryLoader::Result result = loader.load(QString::fromLocal8Bit(argv[1]), libraries);
    QTextStream out(stdout);
    // A fixed codec keeps Russian names the same under every locale.
    out.setCodec("UTF-8");
    out << CellLibraryDump::groups(result.groups);
    // Cell errors become part of the output; the exit status stays 0, and only a missing argument
    // gives 2.
    for (const QString& error : result.cellErrors)
        out << "error " << error << "\n";
    qDeleteAll(result.groups);
    qDeleteAll(result.fileDatas);
    return 0;
}
