#pragma once

#include "constraints/SdcCommand.h"

#include <QString>
#include <QStringList>

#include <memory>

struct SdcArguments;
struct SdcSyntax;

// One constraint the editors can show and change: the values of one command
// line of the twelve commands. Each command has its own record type with its
// parse (`read`) and its written form (`compose`); a line that a record
// cannot hold without loss is never turned into one (SdcDocument keeps it as
// written).
class SdcRecord
{
public:
    virtual ~SdcRecord();

    SdcCommand kind() const { return type; }
    // The complete command line the record stands for, without a line end.
    QString command() const { return compose(); }

    virtual QString compose() const = 0;
    virtual std::unique_ptr<SdcRecord> clone() const = 0;
    // Copies every value of `other`, a record of the same type.
    virtual void assign(const SdcRecord& other) = 0;
    virtual const SdcSyntax& syntax() const = 0;
    // Takes the values of a line split by syntax(); false when the line
    // holds something the record cannot write back (the record is then
    // left half-filled).
    virtual bool read(const SdcArguments& args) = 0;

    // A fresh record with the defaults of its editor; null for None.
    static std::unique_ptr<SdcRecord> create(SdcCommand kind);
    // The record of one command line given as its words (command word
    // first), or null when the line names none of the twelve commands or
    // cannot be represented without loss.
    static std::unique_ptr<SdcRecord> parse(const QStringList& words);

protected:
    explicit SdcRecord(SdcCommand kind) : type(kind) {}
    SdcRecord(const SdcRecord&) = default;
    SdcRecord& operator=(const SdcRecord&) = default;

private:
    SdcCommand type;
};

// Copy and assignment of a record type through its base.
template <class Derived>
class SdcRecordOf : public SdcRecord
{
public:
    std::unique_ptr<SdcRecord> clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    void assign(const SdcRecord& other) override
    {
        if (const auto* same = dynamic_cast<const Derived*>(&other)) {
            if (same != this)
                static_cast<Derived&>(*this) = *same;
        }
    }

protected:
    using SdcRecord::SdcRecord;
};
