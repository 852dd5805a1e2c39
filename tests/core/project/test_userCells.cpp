// The project's reader of its user-cell file.
#include "ProjectFixture.h"

#include "celllib/LibCell.h"

#include <gtest/gtest.h>

TEST(UserCells, LineLayoutRules)
{
    ProjectFixture f;
    f.project()->setChip(QStringLiteral("K1C100"));
    const QString file = f.path("cells.tcl");
    ProjectFixture::write(file, QStringLiteral("zk_lib_cell MY_LUT LE {\n"
                                               "\tA=a # a comment with { a brace\n"
                                               "\tY=y\n"
                                               "} {\n"
                                               "} {\n"
                                               "}\n"
                                               "  zk_lib_cell INDENTED LE {\n"
                                               "}\n"
                                               "zk_lib_cell UNKNOWN NOGROUP {\n"
                                               "}\n"
                                               "zk_lib_cell ONE_LINE LE {D=d} {} {}\n"
                                               "set x 1\n"
                                               "zk_lib_cell MY_FF LE {\n"
                                               "\tD=d\n"
                                               "\tQ=q\n"
                                               "} {} {}\n"
                                               "zk_lib_cell LAST LE {D=d} {} {}\n"));
    f.project()->setCellsFile(file);
    f.project()->parseCellFiles();
    QStringList names;
    for (const LibCell* cell : f.project()->userCells)
        names << cell->name;
    EXPECT_EQ(names, QStringList({"MY_LUT", "ONE_LINE", "MY_FF"}));
    ASSERT_NE(f.project()->getCellByName(QStringLiteral("MY_LUT")), nullptr);
    EXPECT_EQ(f.project()->getCellByName(QStringLiteral("MY_LUT"))->shown_name_eng, QStringLiteral("Logic element MY_LUT"));
    EXPECT_FALSE(f.project()->containsUserCell(QStringLiteral("my_lut")));
    EXPECT_FALSE(f.project()->containsUserCell(QStringLiteral("LUT4")));

    f.project()->setCellsFile(f.path("gone.tcl"));
    f.project()->parseCellFiles();
    EXPECT_TRUE(f.project()->cellsTclFile.isEmpty());
    ASSERT_FALSE(f.reports.problems.isEmpty());
    EXPECT_EQ(f.reports.problems.last().severity, Problem::Warning);
}

// A NUL byte cuts only its own line: the cells after it are read.
TEST(UserCells, NulByteCutsOnlyItsLine)
{
    ProjectFixture f;
    f.project()->setChip(QStringLiteral("K1C100"));
    const QString file = f.path("cells.tcl");
    static const char text[] = "zk_lib_cell FIRST LE {\n"
                               "\tA=a\0 {{{ ignored\n"
                               "}\n"
                               "zk_lib_cell SECOND LE {\n"
                               "}\n";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(text, sizeof text - 1), qint64(sizeof text - 1));
    out.close();
    f.project()->setCellsFile(file);
    f.project()->parseCellFiles();
    QStringList names;
    for (const LibCell* cell : f.project()->userCells)
        names << cell->name;
    EXPECT_EQ(names, QStringList({"FIRST", "SECOND"}));
}
