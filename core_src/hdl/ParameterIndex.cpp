#include "hdl/ParameterIndex.h"

#include "foundation/HdlText.h"

#include <set>

void ParameterIndex::update() const
{
    if (size > params.size()) {
        firsts.clear();
        byName.clear();
        others.clear();
        size = 0;
    }
    for (; size < params.size(); ++size) {
        const QString& name = params.at(size).name;
        if (!firsts.contains(name))
            firsts.insert(name, size);
        if (HdlText::isIdentifier(name))
            byName[name] << size;
        else if (!name.isEmpty())
            others << size;
    }
}

int ParameterIndex::first(const QString& name) const
{
    update();
    return firsts.value(name, -1);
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
            for (int position : *it)
                if (position > after)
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
