// The project's reader of its user-cell file.
#include "ProjectFixture.h"

#include "celllib/LibCell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The names of the user cells read from a file of these bytes.
QStringList cellsOf(ProjectFixture& f, const QByteArray& bytes)
{
    f.project()->setChip(QStringLiteral("K1C100"));
    const QString file = f.path("cells.tcl");
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_EQ(out.write(bytes), qint64(bytes.size()));
    out.close();
    f.project()->setCellsFile(file);
    f.project()->parseCellFiles();
    QStringList names;
    for (const LibCell* cell : f.project()->userCells)
        names << cell->name;
    return names;
}

} // namespace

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
    static const char text[] = "zk_lib_cell FIRST LE {\n"
                               "\tA=a\0 {{{ ignored\n"
                               "}\n"
                               "zk_lib_cell SECOND LE {\n"
                               "}\n";
    EXPECT_EQ(cellsOf(f, QByteArray(text, sizeof text - 1)), QStringList({"FIRST", "SECOND"}));
}

// Lines end at a line feed, as Tcl reads the file: a CR before it is part
// of the line end, a lone CR is a blank (and no line end).
TEST(UserCells, LineEndsAsTclReadsThem)
{
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"zk_lib_cell CRLF LE {\r\n\tD=d\r\n}\r\nzk_lib_cell NEXT LE {D=d} {} {}\r\nset x 1\r\n", {"CRLF", "NEXT"}},
        // Tcl runs "zk_lib_cel": no cell.
        {"zk_lib_cel\rl LUT4 LE {\n}\n", {}},
        {"zk_lib_cell\rSPLIT\rLE {\n}\n", {"SPLIT"}},
        // One line for Tcl: one command, the first cell.
        {"zk_lib_cell A LE {D=d} {} {}\rzk_lib_cell B LE {D=d} {} {}\r\nset x 1\n", {"A"}},
    };
    for (const auto& c : cases) {
        ProjectFixture f;
        EXPECT_EQ(cellsOf(f, c.text), c.names) << c.text;
        if (const LibCell* cell = f.project()->getCellByName(QStringLiteral("CRLF")))
            EXPECT_NE(cell->getPinByName(QStringLiteral("D")), nullptr) << "the pin line read without its CR";
    }
}

// Reload reads the file aside: one that cannot be read now (a FIFO in its
// place) is reported and leaves the cells and the link to the file, which
// the next save writes; one that can replaces the cells.
TEST(UserCells, ReloadThatFailsKeepsTheCellsAndTheFile)
{
    ProjectFixture f;
    const QString projectFile = f.demoCopy();
    ASSERT_EQ(f.project()->load(projectFile), 0);
    const QString file = f.path("demo/cells.tcl");
    ProjectFixture::write(file, QStringLiteral("zk_lib_cell MINE LE {\n\tD=d\n} {} {}\n"));
    f.project()->setCellsFile(file);
    f.project()->parseCellFiles();
    ASSERT_EQ(f.project()->userCells.size(), 1);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    f.reports.problems.clear();
    EXPECT_FALSE(f.project()->reloadUserCells());
    ASSERT_EQ(f.reports.problems.size(), 1);
    EXPECT_TRUE(f.reports.problems.first().text.startsWith(
        QStringLiteral("The user-cell file can't be read again:<br><b>%1</b><br>").arg(file)))
        << f.reports.problems.first().text.toStdString();
    EXPECT_NE(f.project()->getCellByName(QStringLiteral("MINE")), nullptr);
    EXPECT_EQ(f.project()->cellsTclFile, file);
    EXPECT_FALSE(f.project()->save());
    EXPECT_TRUE(ProjectFixture::read(projectFile).contains(QStringLiteral("cell_file=%1\n").arg(file)));

    ASSERT_TRUE(QFile::remove(file));
    ProjectFixture::write(file, QStringLiteral("zk_lib_cell THEIRS LE {\n\tD=d\n} {} {}\n"));
    EXPECT_TRUE(f.project()->reloadUserCells());
    ASSERT_EQ(f.project()->userCells.size(), 1);
    EXPECT_EQ(f.project()->userCells.first()->name, QStringLiteral("THEIRS"));
}
