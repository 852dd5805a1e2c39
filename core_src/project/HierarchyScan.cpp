// The instance scans of a hierarchy rebuild: the stack of frames, the key
// look-ups and the levels the links imply.
#include "project/HierarchyScanFrame.h"

#include "foundation/HdlText.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"

#include <algorithm>

HierarchyScan::HierarchyScan(HdlSubDirectory* hdl, const ModulesHash& index, const QStringList& keys,
                             const std::atomic<bool>* cancel, ProjectData::ScanReads* reads)
    : hdl(hdl)
    , index(index)
    , keys(keys)
    , cancel(cancel)
    , reads(reads)
{
    // Every table below holds positions in `keys`, so unitOfKey and plainKey must get one entry
    // for each key, even one without a unit. Such a key enters no look-up table and is therefore
    // never found.
    unitOfKey.reserve(keys.size());
    for (int k = 0; k < keys.size(); ++k) {
        const QString& key = keys.at(k);
        HdlConstruction* unit = index.value(key);
        unitOfKey << unit;
        if (!unit) {
            plainKey << false;
            continue;
        }
        // A local parameter of a VHDL record would be matched in any letter
        // case: no word look-up finds it.
        const bool anyCase = unit->type == HdlConstruction::LOCAL_PARAM && unit->definitionFileData
                             && unit->definitionFileData->type == VHDL;
        const bool plain = HdlText::isWord(key) && !anyCase;
        plainKey << plain;
        const bool vhdl = unit->definitionFileData && unit->definitionFileData->type == VHDL;
        // These keys fit neither the word look-up nor the span look-up, so they are kept in a list
        // of their own. A key lands in exactly one of the four groups.
        if (!plain && (vhdl || unit->type == HdlConstruction::DEFINE)) {
            otherKeys << k;
        } else if (!plain) {
            keysBySpan[key] << k;
            spanLengths.insert(key.size());
            longestSpan = std::max(longestSpan, int(key.size()));
        } else if (unit->type != HdlConstruction::DEFINE)
            keysByWord[key] << k;
        else
            keysByDefine[key] << k;
        // Each length is kept once, however many defines share it.
        if (unit->type == HdlConstruction::DEFINE && !defineLengths.contains(key.size()))
            defineLengths << key.size();
    }
}

HierarchyScan::~HierarchyScan() = default;

const QHash<QString, QVector<int>>& HierarchyScan::foldedKeys()
{
    // Made for the first VHDL statement: a Verilog design never needs it.
    if (!foldedKeysMade) {
        foldedKeysMade = true;
        // The table goes by the unit's name, not by its key, so several keys may share one entry.
        // Their positions stay ascending because k only rises.
        for (int k = 0; k < keys.size(); ++k)
            if (const HdlConstruction* unit = unitOfKey.at(k))
                keysByFoldedName[scanwords::folded(unit->name)] << k;
    }
    return keysByFoldedName;
}

void HierarchyScan::scan(HDLFileData* data)
{
    if (!data)
        return;
    Request first;
    first.data = data;
    switch (data->type) {
    case Verilog:
    case SystemVerilog:
        first.kind = Kind::Verilog;
        break;
    case VHDL:
        first.kind = Kind::Description;
        break;
    default:
        return;
    }
    push(first);
    // A frame that asks for another scan stays on the stack below the new one and is stepped again
    // once that one is popped, so it has to keep its place in its own fields. Frames are held by
    // pointer, so growing the stack does not move them.
    while (!stack.empty()) {
        Request request;
        if (step(*stack.back(), &request))
            push(request);
        else
            pop();
    }
}

void HierarchyScan::push(const Request& request)
{
    auto frame = std::make_unique<Frame>();
    frame->kind = request.kind;
    frame->data = request.data;
    const int at = int(stack.size());
    // A frame that inherits takes over the root of the frame below it. With Verilog frames 0 and 1
    // and a VHDL description as frame 2, the roots are 0, 0 and 2, so the files of frames 0 and 1
    // do not block the description scan.
    frame->root = request.inherits && at > 0 ? stack.back()->root : at;
    stack.push_back(std::move(frame));
}

void HierarchyScan::pop()
{
    // The entries must go before the frame does, since its own list names them. Being the top
    // frame, it owns the last entry of each list; a path left without entries is removed, so that
    // onPath() may call last() on whatever it finds.
    for (const QString& path : qAsConst(stack.back()->own)) {
        auto it = pathFrames.find(path);
        it->removeLast();
        if (it->isEmpty())
            pathFrames.erase(it);
    }
    stack.pop_back();
}

bool HierarchyScan::onPath(const Frame& frame, const QString& path) const
{
    const auto it = pathFrames.constFind(path);
    // The lists ascend, so the last entry alone decides. For a list holding 0 and 1, a frame with
    // root 0 finds the path taken, while one with root 2 does not.
    return it != pathFrames.cend() && it->last() >= frame.root;
}

void HierarchyScan::addToPath(Frame& frame, const QString& path)
{
    // Only the top frame adds: its entries are the last of each list.
    frame.own << path;
    pathFrames[path] << int(stack.size()) - 1;
}

bool HierarchyScan::step(Frame& frame, Request* request)
{
    switch (frame.kind) {
    case Kind::Verilog:
        return stepVerilog(frame, request);
    case Kind::Description:
        return stepDescription(frame, request);
    case Kind::Definition:
        return stepDefinition(frame, request);
    }
    return false;
}

bool HierarchyScan::nextDescent(Frame& frame, Request* request)
{
    // `descent` must have left its -1 before this runs. It moves on before the file is judged, so
    // when the frame is stepped again after the descent it continues with the following file.
    // Files on the path are passed over, which is what ends the descent in a circle of files.
    while (frame.descent < frame.collected.size()) {
        HDLFileData* file = frame.collected.at(frame.descent++);
        if (onPath(frame, file->absoluteFilePath))
            continue;
        request->data = file;
        switch (file->type) {
        case Verilog:
        case SystemVerilog:
            request->kind = Kind::Verilog;
            request->inherits = true;
            return true;
        case VHDL:
            // The description scan starts a path of its own.
            request->kind = Kind::Description;
            request->inherits = false;
            return true;
        default:
            break;
        }
    }
    return false;
}

void HierarchyScan::collect(Frame& frame, HDLFileData* file)
{
    if (file && !frame.collectedSet.contains(file)) {
        frame.collectedSet.insert(file);
        frame.collected << file;
    }
}

void HierarchyScan::link(HdlConstruction* parent, HdlConstruction* unit)
{
    // Repeated links are recorded too, because the link-by-link pass in settleLevels() depends on
    // the full sequence: a repeat can raise a level again after the parent has risen.
    links << qMakePair(parent, unit);
    if (!parents.contains(parent)) {
        parents.insert(parent);
        // The copy has to be taken before the first append below, or it would already hold
        // children of this rebuild.
        if (!parent->children.isEmpty())
            initialChildren.insert(parent, parent->children.toList());
    }
    const QPair<HdlConstruction*, HdlConstruction*> pair(parent, unit);
    if (linked.contains(pair))
        return;
    linked.insert(pair);
    // Only a parent that had children before needs this linear search; for the others `linked`
    // already rules out duplicates.
    if (initialChildren.contains(parent) && parent->children.contains(unit))
        return;
    parent->children.append(unit);
}

void HierarchyScan::settleLevels()
{
    if (links.isEmpty())
        return;
    // The units the links reach, through every children list.
    QVector<HdlConstruction*> nodes;
    QHash<HdlConstruction*, int> position;
    auto add = [&](HdlConstruction* unit) {
        if (unit && !position.contains(unit)) {
            position.insert(unit, nodes.size());
            nodes << unit;
        }
    };
    for (const auto& pair : qAsConst(links)) {
        add(pair.first);
        add(pair.second);
    }
    bool plain = initialChildren.isEmpty();
    // `nodes` grows while it is walked, so the loop goes by index and reaches children of children
    // until nothing new turns up.
    for (int i = 0; i < nodes.size(); ++i) {
        HdlConstruction* unit = nodes.at(i);
        if (!unit->children.isEmpty() && !parents.contains(unit))
            plain = false; // children this rebuild did not link
        for (HdlConstruction* child : unit->children)
            add(child);
    }

    if (plain) {
        // Without a cycle, raising the levels link by link ends on the
        // longest path from the levels before the scans: one pass in
        // topological order gives it.
        QVector<int> parentsLeft(nodes.size(), 0);
        // Counts the incoming links of each unit. A unit becomes ready when its count reaches 0,
        // that is, when all its parents are in the order.
        for (HdlConstruction* unit : qAsConst(nodes))
            for (HdlConstruction* child : unit->children)
                if (child)
                    ++parentsLeft[position.value(child)];
        QVector<HdlConstruction*> ready;
        for (int i = 0; i < nodes.size(); ++i)
            if (parentsLeft.at(i) == 0)
                ready << nodes.at(i);
        int done = 0;
        QVector<HdlConstruction*> order;
        order.reserve(nodes.size());
        while (!ready.isEmpty()) {
            HdlConstruction* unit = ready.takeLast();
            order << unit;
            ++done;
            for (HdlConstruction* child : unit->children)
                if (child && --parentsLeft[position.value(child)] == 0)
                    ready << child;
        }
        // Units on a cycle, and those below one, never reach 0, so a smaller count means there is
        // no topological order. Otherwise each parent's level is final before its children are
        // raised: with A above B and C, and C above B, all starting at 0, C gets 1 and B ends at
        // 2. Levels are only raised, never lowered.
        if (done == nodes.size()) {
            for (HdlConstruction* unit : qAsConst(order))
                for (HdlConstruction* child : unit->children)
                    if (child && child->level < unit->level + 1)
                        child->level = unit->level + 1;
            return;
        }
    }

    // A cycle (or children from elsewhere): the levels depend on the order
    // of the links, so they are raised link by link as found.
    for (HdlConstruction* parent : qAsConst(parents))
        parent->children = initialChildren.value(parent);
    // The children lists were just put back to their state before the scans, so each link is
    // replayed against only those children that were linked before it.
    for (const auto& pair : qAsConst(links)) {
        HdlConstruction* parent = pair.first;
        HdlConstruction* unit = pair.second;
        if (!parent->children.contains(unit))
            parent->children.append(unit);
        // A parent at 3 moves a unit from 3 to 4 but leaves one at 5 alone.
        if (parent->level >= unit->level)
            unit->setLevel(parent->level + 1, {});
    }
}

namespace scanwords {

QString folded(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Half of a surrogate pair has no case folding of its own, so the pair is folded as one
        // code point and split again. A surrogate without its partner goes through the other
        // branch unchanged.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const uint folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1)));
            out += QChar::highSurrogate(folded);
            out += QChar::lowSurrogate(folded);
            ++i;
        } else {
            out += c.toCaseFolded();
        }
    }
    return out;
}

QSet<QString> runs(const QString& text)
{
    QSet<QString> out;
    HdlText::forEachWord(text, [&](int start, int end) { out.insert(text.mid(start, end - start)); });
    return out;
}

QVector<int> positions(const QHash<QString, QVector<int>>& keys, const QSet<QString>& words,
                       const QVector<int>& always)
{
    QVector<int> out = always;
    for (const QString& word : words) {
        const auto it = keys.constFind(word);
        if (it != keys.cend())
            out += *it;
    }
    // The set yields its words in no fixed order and a position may come from several sources, so
    // sorting restores the key order and brings duplicates together for unique(). With 4 in
    // `always` and words giving 7, 2 and 4, the result is 2, 4, 7.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace scanwords
