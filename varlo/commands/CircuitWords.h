#pragma once

#include "foundation/Enums.h"

#include <QString>
#include <QStringList>

#include <functional>

class InstanceData;
class InstanceLibData;
class IpInstanceLibData;

// The words of the library and instance commands made into records. Lists
// (pins, flags, a component's line) are read with Tcl's list rules, as the
// netlist mapper writes them; a text that is no list falls back to splitting
// at blanks (and braces, for instance pins). Every record is new and belongs
// to the caller.
namespace circuitwords {

// zk_lib_cell: type, cell type, pins, flags and, with five words, functions.
// A bus pin d[3:0]=D<3:0> becomes its single bits; one wider than the bus
// limit stays whole and is named in `problems`.
InstanceLibData* libCellEntry(const QStringList& words, QStringList* problems);

// zk_lib_ip: name, ports, components, positions. A component's type is
// looked up with `library`; a component of an unknown type is left out and
// named in `problems`.
IpInstanceLibData* libIpEntry(const QStringList& words,
                              const std::function<InstanceLibData*(const QString&)>& library,
                              QStringList* problems);

// zk_inst and zk_ip: name, type, pins and optionally the IO flags.
InstanceData* instance(const QStringList& words);

// The port direction of the IO flags word ("inp_io=1", ...); NONE_PORT for
// anything else.
PortType bufType(const QString& flags);

} // namespace circuitwords
