/*
 * Turns loaded cell groups into plain text, one line per group, pin, mode, function or cell, so
 * that two libraries can be compared as strings. groups() walks the lists in their stored order
 * and calls cell() for the cells and pin() for the pins; the small helpers format directions and
 * lists. Nothing is sorted, so a change of order in the library changes the text. The functions
 * only read the records and own none of them.
 */
#pragma once
// Text form of a cell library, for comparing loaded libraries with
// checked-in expectations.

#include "celllib/CellBus.h"
#include "celllib/CellGroup.h"
#include "celllib/CellWorkMode.h"
#include "celllib/FuncWorkMode.h"
#include "celllib/LibCell.h"
#include "celllib/LinkWorkMode.h"

#include <QStringList>

namespace CellLibraryDump {

inline QString directionText(PinDirection d)
{
    switch (d) {
    case DIRECTION_INPUT: return QStringLiteral("in");
    case DIRECTION_OUTPUT: return QStringLiteral("out");
    case DIRECTION_INOUT: return QStringLiteral("inout");
    case DIRECTION_INNER: return QStringLiteral("inner");
    default: return QStringLiteral("none");
    }
}

inline QString intList(const QList<int>& values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

// Quotes each value but escapes nothing inside it. The values a and b give ["a","b"], and an empty
// list gives [].
inline QString quoted(const QStringList& values)
{
    QStringList out;
    for (const QString& v : values)
        out << QLatin1Char('"') + v + QLatin1Char('"');
    return QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One pin: "in A", "out A=1", "in bus D hard [D_0=1 D_1=0]" plus its links.
inline QString pin(const CellPin* p)
{
    QString text = directionText(p->direction) + QLatin1Char(' ');
    // asBus() gives null for a plain pin, which then prints just its name. A bus lists its used
    // bits, each with =value only if it has one.
    if (const CellBus* bus = p->asBus()) {
        QStringList bits;
        for (const CellPin* bit : bus->usedPins)
            bits << (bit->value.isEmpty() ? bit->name : bit->name + QLatin1Char('=') + bit->value);
        text += QStringLiteral("bus %1%2 width=%3 [%4]")
                    .arg(bus->name, bus->hardBus ? QStringLiteral(" hard") : QString())
                    .arg(bus->width)
                    .arg(bits.join(QLatin1Char(' ')));
    } else {
        text += p->name;
    }
    if (!p->value.isEmpty())
        text += QStringLiteral(" value=") + p->value;
    if (!p->portname.isEmpty())
        text += QStringLiteral(" ports=") + p->portname.join(QLatin1Char(','));
    // A link without a work mode is printed with an empty name instead of being left out.
    for (const LinkWorkMode* link : p->links) {
        text += QStringLiteral(" link(%1 values=%2 indices=%3 priority=%4)")
                    .arg(link->workMode ? link->workMode->name : QString(), link->values.join(QLatin1Char(',')),
                         intList(link->indices))
                    .arg(link->priority);
    }
    return text;
}

inline void cell(QStringList& out, const QString& kind, const LibCell* c)
{
    // One arg() call fills all five markers in a single pass, so a shown name that itself holds
    // %1, such as "LUT %1", is printed as it is.
    out << QStringLiteral("  %1 %2 eng=\"%3\" rus=\"%4\"%5")
               .arg(kind, c->name, c->shown_name_eng, c->shown_name_rus,
                    c->cellGroup ? QString() : QStringLiteral(" no-group"));
    for (const QList<CellPin*>* list : {&c->inputPins, &c->outputPins, &c->inoutPins, &c->innerPins}) {
        for (const CellPin* p : *list)
            out << QStringLiteral("    ") + pin(p);
    }
}

inline QString groups(const QList<CellGroup*>& list)
{
    // With no groups the result is a single newline, because the final newline is added after the
    // join.
    QStringList out;
    for (const CellGroup* g : list) {
        out << QStringLiteral("group \"%1\"%2 eng=\"%3\" rus=\"%4\" shown=\"%5\" output=\"%6\" script=\"%7\" "
                              "func_script=\"%8\" image=\"%9\"")
                   .arg(g->name, g->ipCellGroup ? QStringLiteral(" ip") : QString(), g->shown_name_eng,
                        g->shown_name_rus, g->shown_group_name, g->output_name, g->scriptPath, g->funcScriptPath,
                        g->imagePath);
        for (const QList<CellPin*>* pins : {&g->inputPins, &g->outputPins, &g->inoutPins})
            for (const CellPin* p : *pins)
                out << QStringLiteral("  pin ") + pin(p);
        for (const CellPin* p : g->configPins)
            out << QStringLiteral("  config ") + pin(p);
        for (const CellWorkMode* m : g->workModes) {
            // The mode type indexes this table, so the order of the names must follow the values
            // of the enum, which must lie between 0 and 2.
            static const char* types[] = {"static", "dynamic", "none"};
            // Each arg() call fills the lowest markers still left: the first takes %1 to %5, the
            // width then takes %6. The calls must therefore stay in the order of the numbers.
            out << QStringLiteral("  mode %1 tcl=%2 type=%3 eng=\"%4\" rus=\"%5\" width=%6 valueType=\"%7\" values=%8 "
                                  "eng_values=%9 rus_values=%10 default=%11 bin=%12 group=\"%13\" no_bits=%14 "
                                  "indices=%15")
                       .arg(m->name, m->tcl_name, QLatin1String(types[m->modeType]), m->shown_name_eng,
                            m->shown_name_rus)
                       .arg(m->width)
                       .arg(m->valueType, quoted(m->values), quoted(m->shown_values_eng), quoted(m->shown_values_rus))
                       .arg(m->default_value)
                       .arg(m->default_bin_value)
                       .arg(m->group)
                       .arg(m->no_bits ? 1 : 0)
                       .arg(intList(m->indices));
            for (const FuncWorkMode* f : m->funcs)
                out << QStringLiteral("    func \"%1\" values=%2 indices=%3")
                           .arg(f->name, f->values.join(QLatin1Char(',')), intList(f->indices));
        }
        // A cell that is both declared and defined appears twice, first as "declared" and then as
        // "defined".
        for (const LibCell* c : g->definedlibCells)
            cell(out, QStringLiteral("declared"), c);
        for (const LibCell* c : g->libCells)
            cell(out, QStringLiteral("defined"), c);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace CellLibraryDump
