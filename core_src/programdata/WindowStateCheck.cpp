/*
 * Walks through the bytes of a saved main-window state and tells whether their structure holds,
 * without applying anything. isMainWindowState makes a StateReader for one pass; read checks the
 * header and then sends each section to toolBarLines, dockAreas or dockInfo, which calls itself
 * for nested docks. All of them advance the same stream, so fields must be read in exactly the
 * stored order. The first value out of range or read past the end makes the whole state invalid.
 */
#include "programdata/WindowStateCheck.h"

#include <QDataStream>
#include <QString>

namespace {

// The marks of Qt 5's main-window state.
constexpr int versionMark = 0xff;
constexpr uchar toolBarMark = 0xfe;
constexpr uchar toolBarMarkEx = 0xfc;
constexpr uchar dockAreasMark = 0xfd;
constexpr uchar floatingTabsMark = 0xf9;
// Same value as toolBarMarkEx; the place tells them apart, since read looks for sections and
// dockInfo for dock entries.
constexpr uchar sequenceMark = 0xfc;
constexpr uchar tabMark = 0xfa;
constexpr uchar widgetMark = 0xfb;
constexpr int areaCount = 4;
// Deeper nesting than any window holds; it bounds the recursion.
constexpr int maxDepth = 64;

// Serves one call of read, because the stream is not rewound.
class StateReader
{
public:
    explicit StateReader(const QByteArray& bytes) : stream(bytes) {}

    bool read(int version)
    {
        int mark = 0;
        int saved = -1;
        stream >> mark >> saved;
        // Empty or too short input fails here through the stream's status.
        if (!ok() || mark != versionMark || saved != version)
            return false;
        while (!stream.atEnd()) {
            uchar section = 0;
            stream >> section;
            // Stays false for an unknown mark: without knowing the section's length, the reader
            // could not find the next one.
            bool read = false;
            if (section == toolBarMark || section == toolBarMarkEx)
                read = toolBarLines(section == toolBarMarkEx);
            else if (section == dockAreasMark)
                read = dockAreas();
            else if (section == floatingTabsMark)
                read = ints(4) && dockInfo(0);
            if (!read || !ok())
                return false;
        }
        return ok();
    }

private:
    bool ok() const { return stream.status() == QDataStream::Ok; }

    // Skips integers whose values do not matter; only their presence is checked.
    bool ints(int count)
    {
        for (int i = 0; i < count; ++i) {
            qint32 value = 0;
            stream >> value;
        }
        return ok();
    }

    // A count of items that follow, each at least `bytes` long.
    bool count(int* n, int bytes)
    {
        // Bounds the loops that follow by the bytes really left: a count of 1000 with 8 bytes each
        // fails when 100 bytes remain. The product is taken in 64 bits so that a huge count cannot
        // overflow. The item size is a lower bound, not the exact length.
        stream >> *n;
        const qint64 left = stream.device()->bytesAvailable();
        return ok() && *n >= 0 && qint64(*n) * bytes <= left;
    }

    bool name()
    {
        QString text;
        stream >> text;
        return ok();
    }

    bool toolBarLines(bool packedGeometry)
    {
        int lines = 0;
        // A line takes at least 8 bytes: its area and its item count, 4 each.
        if (!count(&lines, 8))
            return false;
        for (int line = 0; line < lines; ++line) {
            int area = -1;
            int items = 0;
            stream >> area;
            if (!ok() || area < 0 || area >= areaCount || !count(&items, 4))
                return false;
            for (int item = 0; item < items; ++item) {
                uchar shown = 0;
                // Each item is a name, one byte and then 3 or 4 integers, depending on the
                // section's mark.
                if (!name())
                    return false;
                stream >> shown;
                // Position, preferred size and the packed geometry.
                if (!ints(packedGeometry ? 4 : 3))
                    return false;
            }
        }
        return true;
    }

    bool dockAreas()
    {
        int areas = 0;
        if (!count(&areas, 9) || areas > areaCount)
            return false;
        bool seen[areaCount] = {};
        for (int i = 0; i < areas; ++i) {
            int area = -1;
            stream >> area;
            // The range test must come before seen[area], which area indexes. An area listed twice
            // is refused.
            if (!ok() || area < 0 || area >= areaCount || seen[area])
                return false;
            seen[area] = true;
            if (!ints(2) || !dockInfo(0))
                return false;
        }
        // The central widget's size and the owners of the four corners.
        if (!ints(2))
            return false;
        for (int corner = 0; corner < 4; ++corner) {
            int owner = 0;
            stream >> owner;
            if (!ok() || (owner != Qt::LeftDockWidgetArea && owner != Qt::RightDockWidgetArea
                          && owner != Qt::TopDockWidgetArea && owner != Qt::BottomDockWidgetArea))
                return false;
        }
        return true;
    }

    bool dockInfo(int depth)
    {
        uchar mark = 0;
        stream >> mark;
        // The top call has depth 0, so depth 64 is still read and 65 is refused before it can
        // recurse further.
        if (!ok() || depth > maxDepth || (mark != tabMark && mark != sequenceMark))
            return false;
        // A tab group has one more integer before its orientation; a sequence does not.
        if (mark == tabMark && !ints(1))
            return false;
        uchar orientation = 0;
        int items = 0;
        stream >> orientation;
        // Zero items are allowed. Each item has at least its kind byte, hence the size of 1.
        if (!ok() || (orientation != Qt::Horizontal && orientation != Qt::Vertical) || !count(&items, 1))
            return false;
        for (int item = 0; item < items; ++item) {
            uchar kind = 0;
            stream >> kind;
            if (!ok())
                return false;
            if (kind == widgetMark) {
                uchar flags = 0;
                if (!name())
                    return false;
                stream >> flags;
                // A floating dock's geometry, or position, size and two
                // bounds in the area.
                if (!ints(4))
                    return false;
            } else if (kind == sequenceMark) {
                // Four integers precede the nested group, which begins with a mark of its own.
                if (!ints(4) || !dockInfo(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    QDataStream stream;
};

} // namespace

bool isMainWindowState(const QByteArray& state, int version)
{
    return StateReader(state).read(version);
}
