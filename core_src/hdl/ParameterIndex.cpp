#include "hdl/ParameterIndex.h"

#include "foundation/HdlText.h"

#include <set>

void ParameterIndex::update() const
{
    if (size > params.size()) {
        byName.clear();
        earlier.clear();
        others.clear();
        size = 0;
    }
    for (; size < params.size(); ++size) {
        const QString& name = params.at(size).name;
        auto it = byName.find(name);
        if (it == byName.end()) {
            byName.insert(name, {size, size});
            earlier << -1;
        } else {
            earlier << it->last;
            it->last = size;
        }
        if (!name.isEmpty() && !HdlText::isIdentifier(name))
            others << size;
    }
}

int ParameterIndex::first(const QString& name) const
{
    update();
    const auto it = byName.constFind(name);
    return it == byName.cend() ? -1 : it->first;
}

QString ParameterIndex::substitute(QString text, bool* cut) const
{
    update();
    // An entry changes the text only where its name stands as a whole
    // identifier, which is then a whole run of identifier characters: of
    // the text as given or of a value put in by an earlier entry. Entries of
    // other names may join what surrounds them: after one of them changed
    // the text, all of it is looked at again.
    std::set<int> waiting(others.cbegin(), others.cend());
    auto take = [&](const QString& from, int after) {
        HdlText::forEachIdentifier(from, [&](int start, int end) {
            const auto it = byName.constFind(from.mid(start, end - start));
            if (it == byName.cend())
                return;
            for (int position = it->last; position > after; position = earlier.at(position))
                waiting.insert(position);
        });
    };
    take(text, -1);
    while (!waiting.empty()) {
        const int position = *waiting.begin();
        waiting.erase(waiting.begin());
        const HdlParam& param = params.at(position);
        int replaced = 0;
        if (!HdlText::replaceIdentifier(text, param.name, param.value, HdlText::MaxSubstitutedLength, QChar(), &replaced)
            && cut)
            *cut = true;
        if (replaced > 0)
            take(HdlText::isIdentifier(param.name) ? param.value : text, position);
    }
    return text;
}
