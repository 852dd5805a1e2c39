#include "hdl/HdlParser.h"

#include <QFile>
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
    QFile file;
    QString reason;
    if (filepath.isEmpty() || !openRegularFile(file, filepath, &reason, QIODevice::Text))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    *text = QString::fromUtf8(bytes);
    return true;
}

void HdlParser::removeFromIndex(ModulesHash& modulesHashMap, const QList<HdlConstruction*>& units)
{
    if (units.isEmpty())
        return;
    const QSet<HdlConstruction*> gone(units.cbegin(), units.cend());
    for (auto it = modulesHashMap.begin(); it != modulesHashMap.end();) {
        if (gone.contains(it.value()))
            it = modulesHashMap.erase(it);
        else
            ++it;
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
