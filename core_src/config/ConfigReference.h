#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Kind of value a configuration reference designates.
enum ReturnType {
    UNDEFINED_TYPE = 0,
    QSTRING = 1,
    QSTRINGLIST = 2
};

// Whose option list the option resolver searches.
enum OptionParent {
    NO_PARENT = 0,
    CONFIG = 1,
    KELPROJECT = 2,
    CHIP = 3,
    TOOL = 4,
    COMPILER = 5
};

// What a configuration reference designates: `first` points at a QString
// (QSTRING) or a QStringList (QSTRINGLIST), or is null (UNDEFINED_TYPE).
// A field result points into the model, so assigning through it changes the
// model; a derived result points at a value that the result itself keeps
// alive, so it can be passed around and dropped without any bookkeeping.
struct ConfigReference {
    void* first = nullptr;
    ReturnType second = UNDEFINED_TYPE;

    static ConfigReference none() { return ConfigReference(); }
    static ConfigReference field(QString* text) { return make(text, QSTRING); }
    static ConfigReference field(QStringList* list) { return make(list, QSTRINGLIST); }
    static ConfigReference derived(const QString& text) { return makeOwned(text, QSTRING); }
    static ConfigReference derived(const QStringList& list) { return makeOwned(list, QSTRINGLIST); }

    bool isDerived() const { return static_cast<bool>(owner); }
    QString* text() const { return second == QSTRING ? static_cast<QString*>(first) : nullptr; }
    QStringList* list() const { return second == QSTRINGLIST ? static_cast<QStringList*>(first) : nullptr; }

private:
    static ConfigReference make(void* value, ReturnType type)
    {
        ConfigReference r;
        r.first = value;
        r.second = value ? type : UNDEFINED_TYPE;
        return r;
    }
    template <typename T>
    static ConfigReference makeOwned(const T& value, ReturnType type)
    {
        auto owned = std::make_shared<T>(value);
        ConfigReference r = make(owned.get(), type);
        r.owner = owned;
        return r;
    }

    std::shared_ptr<void> owner;
};
