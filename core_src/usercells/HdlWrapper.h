#pragma once

#include <QList>
#include <QString>

class LibCell;

// Text builders of the block wizard's HDL files: a wrapper module or entity
// that instantiates one cell and exposes its untied pins, and the stub
// library of the project's user cells. Each returns false, with the
// offending text in `bad`, when a pin name or value would not make a legal
// HDL text; `out` is then untouched.
namespace HdlWrapper {

bool verilogWrapper(const LibCell& cell, const QString& name, QString* out, QString* bad = nullptr);
bool vhdlWrapper(const LibCell& cell, const QString& name, QString* out, QString* bad = nullptr);
// One port-only module per cell, in order.
bool verilogStubLibrary(const QList<LibCell*>& cells, QString* out, QString* bad = nullptr);

} // namespace HdlWrapper
