#include "hdl/HdlParser.h"

#include <QFile>

#include <limits>
#include <QSet>

#include "foundation/RegularFile.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HDLFileData.h"
#include "hdl/VerilogFileData.h"
#include "hdl/VhdlFileData.h"

HdlParser::HdlParser(const QString& filepath)
    : filepath(filepath)
{
}

HdlParser::~HdlParser() = default;

bool HdlParser::readSource(QString* text) const
{
    // A FIFO or a folder named as a source is refused, never waited on.
    QByteArray bytes;
    QString reason;
    readOk = !filepath.isEmpty()
             && readRegularFile(filepath, std::numeric_limits<int>::max(), &bytes, &reason, &readStamp);
    if (!readOk) {
        readStamp = FileStamp();
        return false;
    }
    // As a text-mode read: no carriage returns.
    bytes.replace("\r", "");
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    *text = QString::fromUtf8(bytes);
    return true;
}

void HdlParser::removeFromIndex(ModulesHash& modulesHashMap, const QList<HdlConstruction*>& units)
{
    // The parsers index a unit under its name (Verilog) or its name in lower
    // case (VHDL): removed by key, without walking the index, so a folder of
    // thousands of files is cleared in linear time.
    for (HdlConstruction* unit : units) {
        if (!unit)
            continue;
        modulesHashMap.remove(unit->name, unit);
        const QString lower = unit->name.toLower();
        if (lower != unit->name)
            modulesHashMap.remove(lower, unit);
    }
}

void HdlParser::releaseUnits(ModulesHash& modulesHashMap, HDLFileData* record)
{
    if (!record)
        return;
    QList<HdlUnitList*> lists{&record->modules};
    if (auto* verilog = dynamic_cast<VerilogFileData*>(record)) {
        lists << &verilog->defines << &verilog->functions;
    } else if (auto* vhdl = dynamic_cast<VhdlFileData*>(record)) {
        lists << &vhdl->vhdlPackages;
        vhdl->usedPackages.clear();
    }

    QList<HdlConstruction*> units;
    QSet<HdlConstruction*> seen;
    for (HdlUnitList* list : lists) {
        for (HdlConstruction* unit : *list)
            if (unit && !seen.contains(unit)) {
                seen.insert(unit);
                units.append(unit);
            }
        list->clear();
    }

    QList<HdlConstruction*> dropped;
    for (HdlConstruction* unit : units) {
        unit->unlinkFile(record);
        if (!unit->hasFileLink() && unit->definingRecords().isEmpty())
            dropped.append(unit);
    }
    removeFromIndex(modulesHashMap, dropped);
    qDeleteAll(dropped);
}
