// The parser factory's suffix table and the contract every parser keeps for
// missing files.

#include <gtest/gtest.h>

#include <stdexcept>

#include "hdl/SystemVerilogParser.h"
#include "hdl/TclParser.h"
#include "hdl/VerilogParser.h"
#include "hdl/VhdlParser.h"
#include "HdlTestSupport.h"

namespace {

// Checks which parser HdlParserFactory hands out for a path, and what parseFile returns when the
// file cannot be read. The suffix table runs through one parameterized test, where the Kind of a
// case decides between expecting an exception and expecting a certain parser class. The remaining
// tests use SourceFolder to parse real files, then parse them again in place or after the file is
// gone, and compare records and index with their earlier state.
enum Kind { VerilogKind, SystemVerilogKind, VhdlKind, TclKind, Refused };

struct SuffixCase {
    const char* path;
    Kind kind;
};

class FactorySuffix : public ::testing::TestWithParam<SuffixCase> {};

// A refused path must raise a runtime_error whose text contains the path unchanged. For "/p/%1 and
// %2.sdc" the expected message ends in "support /p/%1 and %2.sdc.", so place markers inside a path
// must not be filled in.
TEST_P(FactorySuffix, PicksTheParserOrRefusesWithThePath)
{
    const QString path = QString::fromUtf8(GetParam().path);
    if (GetParam().kind == Refused) {
        try {
            HdlParserFactory::getFactory(path);
            // Reached only when getFactory returns normally; without it a missing exception would
            // pass unnoticed.
            FAIL() << "no exception for " << GetParam().path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("ERROR: File format does not support %1.").arg(path));
        }
        return;
    }
    std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(path);
    // Fatal on purpose, since the lines below dereference the parser.
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->path(), path);
    HdlParser* p = parser.get();
    switch (GetParam().kind) {
    case VerilogKind:
        // The second cast rules out the SystemVerilog parser, which the first cast alone could let
        // through.
        EXPECT_TRUE(dynamic_cast<VerilogParser*>(p) && !dynamic_cast<SVerilogParser*>(p));
        break;
    case SystemVerilogKind:
        EXPECT_TRUE(dynamic_cast<SVerilogParser*>(p));
        break;
    case VhdlKind:
        EXPECT_TRUE(dynamic_cast<VhdlParser*>(p));
        break;
    case TclKind:
        EXPECT_TRUE(dynamic_cast<TclParser*>(p));
        break;
    default:
        break;
    }
}

// Only the last suffix counts: "top.quilda.tcl" is accepted as Tcl while "a.vhd.bak" is refused.
// The match is case-sensitive, so "a.V" and "a.VHD" are refused too.
INSTANTIATE_TEST_SUITE_P(Hdl, FactorySuffix,
    ::testing::Values(SuffixCase{"/p/a.v", VerilogKind}, SuffixCase{"/p/a.vh", VerilogKind},
                      SuffixCase{"/p/a.vlg", VerilogKind}, SuffixCase{"/p/a.sv", SystemVerilogKind},
                      SuffixCase{"/p/a.svh", SystemVerilogKind}, SuffixCase{"/p/a.vhd", VhdlKind},
                      SuffixCase{"/p/a.vhdl", VhdlKind}, SuffixCase{"/p/top.quilda.tcl", TclKind},
                      SuffixCase{"/p/a.V", Refused}, SuffixCase{"/p/a.VHD", Refused},
                      SuffixCase{"/p/a.vhd.bak", Refused}, SuffixCase{"C:/Проект/a b.txt", Refused},
                      SuffixCase{"/p/%1 and %2.sdc", Refused}, SuffixCase{"", Refused}));

TEST(HdlFactory, SystemVerilogRecordsAreMarkedForNewAndReusedRecords)
{
    SourceFolder folder;
    HDLFileData* record = folder.add(QStringLiteral("a.sv"), "module m (input logic a); endmodule\n");
    ASSERT_NE(dynamic_cast<VerilogFileData*>(record), nullptr);
    EXPECT_EQ(record->type, SystemVerilog);
    // Parsing the same file again has to fill the existing record, so the pointer stays the same
    // and the type must still be SystemVerilog afterwards.
    EXPECT_EQ(folder.parse(QStringLiteral("a.sv")), record);
    EXPECT_EQ(record->type, SystemVerilog);
    // A single "m" after two parses shows that the second one replaced the units instead of adding
    // to them.
    EXPECT_EQ(unitNames(record->modules), QStringList{QStringLiteral("m")});
}

TEST(HdlFactory, MissingOrUnreadableFileGivesAPlainRecordAndTouchesNothing)
{
    for (const char* name : {"gone.v", "gone.sv", "gone.vhd", "gone.tcl", "folder.v"}) {
        SourceFolder folder;
        HDLFileData* record =
            folder.add(QString::fromLatin1(name), QByteArray(name).endsWith(".vhd") ? "entity e is end e;\n"
                                                  : QByteArray(name).endsWith(".tcl") ? "set zk_input { a }\n"
                                                                                        : "module m; endmodule\n");
        // The unit list and the index are copied before the file disappears, to be compared after
        // the failed parse.
        const QList<HdlConstruction*> units = record->getModuleDatas();
        const HdlParser::ModulesHash before = folder.index;
        QFile::remove(folder.path(QString::fromLatin1(name)));
        // Here a directory takes the place of the file, so the path exists but cannot be read as a
        // source.
        if (QByteArray(name) == "folder.v")
            QDir().mkdir(folder.path(QString::fromLatin1(name)));

        std::unique_ptr<HdlParser> parser = HdlParserFactory::getFactory(folder.path(QString::fromLatin1(name)));
        // The result is a new record owned by the test, while the record passed in stays with the
        // folder.
        std::unique_ptr<HDLFileData> plain(parser->parseFile(folder.index, record));
        ASSERT_NE(plain.get(), record) << name;
        // typeid compares the exact class; a dynamic_cast would also succeed for a Verilog or VHDL
        // record.
        EXPECT_EQ(typeid(*plain), typeid(HDLFileData)) << name;
        EXPECT_EQ(plain->type, UnknownFileType) << name;
        EXPECT_TRUE(plain->isActive());
        EXPECT_TRUE(plain->modules.isEmpty());
        EXPECT_EQ(plain->absoluteFilePath, folder.path(QString::fromLatin1(name)));
        // The old record must keep its units, and the index must still refer to them, although the
        // file behind them is gone.
        EXPECT_EQ(record->getModuleDatas(), units) << name;
        EXPECT_EQ(folder.index, before) << name;
    }
}

} // namespace
