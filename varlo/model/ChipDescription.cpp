/*
 * Stores what the chip description commands set: grid parameters found by name through a table,
 * boxes searched in the order added, and bounds that grow point by point until reset() restores
 * the defaults.
 */
#include "ChipDescription.h"

void ChipDescription::reset()
{
    *this = ChipDescription();
}

void ChipDescription::setParameter(const QString& name, const QString& value)
{
    bool ok = false;
    int number = value.toInt(&ok, 10);
    if (!ok)
        number = 0;
    struct Entry {
        const char* name;
        int ChipDescription::*member;
    };
    // Each name maps to a pointer to member, so a new parameter needs only a field and a row here.
    static const Entry entries[] = {
        {"maxI", &ChipDescription::maxI},         {"maxJ", &ChipDescription::maxJ},
        {"maxL", &ChipDescription::maxL},         {"maxR", &ChipDescription::maxR},
        {"maxT", &ChipDescription::maxT},         {"maxB", &ChipDescription::maxB},
        {"maxLAB_I", &ChipDescription::maxLAB_I}, {"maxLAB_J", &ChipDescription::maxLAB_J},
        {"labMaxI", &ChipDescription::labMaxI},   {"labMaxJ", &ChipDescription::labMaxJ},
        {"max_le_size", &ChipDescription::max_le_size},
    };
    for (const Entry& e : entries) {
        if (name == QLatin1String(e.name)) {
            this->*(e.member) = number;
            return;
        }
    }
}

void ChipDescription::addBox(const QString& type, int o1, int o2, int o3, int o4)
{
    boxes.append(ChipBox {type, BoxOffsets {float(o1), float(o2), float(o3), float(o4)}});
}

const ChipBox* ChipDescription::boxOf(const QString& type) const
{
    for (const ChipBox& box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

void ChipDescription::extend(double x, double y)
{
    // The zeros in the fields are not a real extent: a first point of (100, 40) must give a
    // minimum of 100, not 0.
    if (!boundsValid) {
        maxX = minX = x;
        maxY = minY = y;
        boundsValid = true;
        return;
    }
    maxX = qMax(maxX, x);
    minX = qMin(minX, x);
    maxY = qMax(maxY, y);
    minY = qMin(minY, y);
}
