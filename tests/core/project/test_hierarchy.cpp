// The module hierarchy: levels, recursion, VHDL scans, the ordered lists,
// the top search and the folders the rebuild reads.
#include "ProjectFixture.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectoryData.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

class Hierarchy : public ::testing::Test
{
protected:
    ProjectFixture f;
    HdlSubDirectory* hdl = nullptr;

    void SetUp() override
    {
        f.project()->setChip(QStringLiteral("K1C100"));
        hdl = dynamic_cast<HdlSubDirectory*>(f.project()->getSubDirectoryByName(QStringLiteral("hdl")));
    }

    QString add(const QString& name, const QString& text)
    {
        const QString file = f.path(name);
        ProjectFixture::write(file, text);
        EXPECT_EQ(f.project()->addFile(QStringLiteral("hdl"), file), 0) << name.toStdString();
        return file;
    }

    HdlConstruction* unit(const char* name) const { return hdl->getModuleDataByName(QLatin1String(name)); }

    QStringList childNames(const char* name) const
    {
        QStringList names;
        for (HdlConstruction* child : unit(name)->children)
            names << child->name;
        return names;
    }

    void rebuild(const QString& file, const QString& top)
    {
        f.project()->setTopModule(file, top);
        ASSERT_NE(f.project()->getTopModule(), nullptr);
        f.project()->startHierarchyRebuild();
        f.project()->waitForHierarchy();
    }
};

} // namespace

TEST_F(Hierarchy, LongestPathLevelsAndFileOrder)
{
    const QString file = add(QStringLiteral("diamond.v"), ProjectFixture::read(testDataPath("/data/diamond.v")));
    rebuild(file, QStringLiteral("top"));
    EXPECT_EQ(unit("top")->level, 0);
    EXPECT_EQ(unit("b")->level, 1);
    EXPECT_EQ(unit("a")->level, 2);
    EXPECT_EQ(unit("leaf")->level, 3);
    EXPECT_EQ(unit("unused")->level, -1);
    EXPECT_EQ(childNames("b"), QStringList({"a", "leaf"}));
    EXPECT_EQ(f.project()->getHierarchyHdlList().size(), 1);
}

TEST_F(Hierarchy, FilesDeepestFirstAndLibrariesReversed)
{
    const QString b = add(QStringLiteral("b.v"), QStringLiteral("module B(input x); endmodule\n"));
    const QString a = add(QStringLiteral("a.v"), QStringLiteral("module A(input x); B u(.x(x)); endmodule\n"));
    const QString top = add(QStringLiteral("top.v"), QStringLiteral("module top(input x);\n A ua(.x(x));\n B ub(.x(x));\nendmodule\n"));
    hdl->addFileDataToLibrary(hdl->getFileDataByPath(b), QStringLiteral("other"));
    rebuild(top, QStringLiteral("top"));
    QStringList files;
    for (HDLFileData* record : f.project()->getHierarchyHdlList())
        files << record->absoluteFilePath;
    EXPECT_EQ(files, QStringList({b, a, top}));
    const QList<HdlLibrary*> libraries = f.project()->getHierarchyLibraryList();
    ASSERT_EQ(libraries.size(), 2);
    EXPECT_EQ(libraries.at(0)->name, QStringLiteral("other"));
    EXPECT_EQ(libraries.at(1)->topModule, unit("top"));
}

TEST_F(Hierarchy, MutualInstantiationIsCutAndEnds)
{
    const QString top = add(QStringLiteral("top.v"), QStringLiteral("module top(input x); A u(.x(x)); endmodule\n"));
    add(QStringLiteral("a.v"), QStringLiteral("module A(input x); top u(.x(x)); endmodule\n"));
    rebuild(top, QStringLiteral("top"));
    EXPECT_EQ(childNames("top"), QStringList{"A"});
    EXPECT_TRUE(childNames("A").isEmpty());
    EXPECT_EQ(unit("top")->level, 2);
    EXPECT_EQ(unit("A")->level, 3);
}

TEST_F(Hierarchy, VhdlSubEntityAndMutualVhdlFilesFinish)
{
    const QString top = add(QStringLiteral("top.vhd"),
                            QStringLiteral("library ieee; use ieee.std_logic_1164.all;\n"
                                           "entity top is port (a : in std_logic); end top;\n"
                                           "architecture rtl of top is signal s : std_logic;\n"
                                           "begin u1 : sub port map (a => s); end rtl;\n"));
    add(QStringLiteral("sub.vhd"), QStringLiteral("entity sub is port (a : in std_logic); end sub;\n"
                                                  "architecture rtl of sub is begin\n"
                                                  "u2 : entity work.sub2 port map (a => a); end rtl;\n"));
    add(QStringLiteral("sub2.vhd"), QStringLiteral("entity sub2 is port (a : in std_logic); end sub2;\n"
                                                   "architecture rtl of sub2 is begin end rtl;\n"));
    rebuild(top, QStringLiteral("top"));
    EXPECT_EQ(unit("sub")->level, 1);
    EXPECT_EQ(unit("sub2")->level, 2);
    EXPECT_EQ(childNames("top"), QStringList{"sub"});

    // Two files instantiating each other.
    ProjectData* project = f.fresh();
    project->setChip(QStringLiteral("K1C100"));
    hdl = dynamic_cast<HdlSubDirectory*>(project->getSubDirectoryByName(QStringLiteral("hdl")));
    const QString x = add(QStringLiteral("x.vhd"), QStringLiteral("entity ex is port (a : in bit); end ex;\n"
                                                                   "architecture rtl of ex is begin u : why port map (a => a); end rtl;\n"));
    add(QStringLiteral("y.vhd"), QStringLiteral("entity why is port (a : in bit); end why;\n"
                                                "architecture rtl of why is begin u : ex port map (a => a); end rtl;\n"));
    QElapsedTimer timer;
    timer.start();
    rebuild(x, QStringLiteral("ex"));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(childNames("ex"), QStringList{"why"});
    EXPECT_TRUE(childNames("why").isEmpty());
}

TEST_F(Hierarchy, TopSearchSkipsUsedModules)
{
    const QString a = add(QStringLiteral("a.v"), QStringLiteral("module a; b u(); endmodule\n"));
    add(QStringLiteral("b.v"), QStringLiteral("module b; a u(); endmodule\n"));
    add(QStringLiteral("c.v"), QStringLiteral("module c; endmodule\n"));
    const QList<HdlConstruction*> candidates = ProjectData::findTopModuleInFiles(hdl->filesDatas());
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates.first()->name, QStringLiteral("c"));
    // The first file added chose itself as the automatic top.
    EXPECT_EQ(f.project()->getTopFile()->absoluteFilePath, a);
}

TEST_F(Hierarchy, FolderRules)
{
    const QString v = add(QStringLiteral("m.v"), QStringLiteral("module m; endmodule\n"));
    EXPECT_EQ(f.project()->addFile(QStringLiteral("hdl"), v), 0);
    EXPECT_EQ(hdl->files().size(), 1);
    EXPECT_EQ(hdl->filesDatas().first()->library, hdl->getDefaultLibrary());
    ProjectFixture::write(f.path("M.V"), QStringLiteral("module x; endmodule\n"));
    EXPECT_EQ(f.project()->addFile(QStringLiteral("hdl"), f.path("M.V")), 1);
    EXPECT_EQ(f.project()->addFile(QStringLiteral("hdl"), f.path("missing.v")), 1);

    // A parser refusal keeps the old record and does not end the program.
    const int before = f.reports.problems.size();
    EXPECT_EQ(hdl->replaceFile(0, f.path("m.txt")), 1);
    EXPECT_FALSE(hdl->lastError().isEmpty());
    f.project()->replaceFile(v, f.path("m.txt"));
    EXPECT_EQ(f.reports.problems.size(), before + 1);
    EXPECT_EQ(hdl->files(), QStringList{v});
    EXPECT_NE(unit("m"), nullptr);

    // Libraries: moving, removing, "work" stays.
    HDLFileData* record = hdl->filesDatas().first();
    hdl->addFileDataToLibrary(record, QStringLiteral("lib2"));
    HdlLibrary* lib2 = hdl->getLibraryByName(QStringLiteral("lib2"));
    EXPECT_FALSE(hdl->getDefaultLibrary()->fileDatas.contains(record));
    EXPECT_EQ(record->library, lib2);
    hdl->removeLibrary(lib2);
    EXPECT_EQ(record->library, hdl->getDefaultLibrary());
    hdl->removeLibrary(hdl->getDefaultLibrary());
    EXPECT_EQ(hdl->getLibraries().size(), 1);

    // Folder order and the automatic patterns of "synth".
    QStringList names;
    for (SubDirectory* dir : f.project()->subDirectories)
        names << dir->data()->name;
    EXPECT_EQ(names.mid(0, 3), QStringList({"hdl", "synth", "sim"}));
    EXPECT_EQ(f.project()->getSubDirectoryByName("synth")->data()->auto_extensions,
              QStringList({"*.yosys.v", "*.yosys.sv", "*.yosys.vhd", "*.yosys.vhdl", "*.yosys.tcl", "*.quilda.tcl"}));

    f.project()->clear();
    EXPECT_EQ(hdl->getLibraries().size(), 1);
    EXPECT_EQ(hdl->getDefaultLibrary()->maxLevel, -1);
    EXPECT_TRUE(hdl->files().isEmpty());
}

TEST_F(Hierarchy, StackedDiamondsAreWalkedOnce)
{
    // 40 stacked diamonds: 2^40 paths from top to the last module, so any
    // walk per path would never end.
    const int stages = 40;
    QString text;
    for (int i = 0; i < stages; ++i) {
        text += QStringLiteral("module m%1; x%1 u1(); y%1 u2(); endmodule\n").arg(i);
        text += QStringLiteral("module x%1; m%2 u(); endmodule\n").arg(i).arg(i + 1);
        text += QStringLiteral("module y%1; m%2 u(); endmodule\n").arg(i).arg(i + 1);
    }
    text += QStringLiteral("module m%1; endmodule\n").arg(stages);
    const QString file = add(QStringLiteral("diamonds.v"), text);
    rebuild(file, QStringLiteral("m0"));
    EXPECT_EQ(unit("m0")->level, 0);
    EXPECT_EQ(unit("x0")->level, 1);
    EXPECT_EQ(hdl->getModuleDataByName(QStringLiteral("m%1").arg(stages))->level, 2 * stages);
}

// A key whose first equal token does not qualify is still found later in the
// statement: a call after a plain use, an instance after a call.
TEST_F(Hierarchy, LaterQualifyingTokenLinksTheUnit)
{
    add(QStringLiteral("units.v"), QStringLiteral("function par; input a; par = a; endfunction\n"
                                                  "module sub(input a); endmodule\n"));
    const QString top = add(QStringLiteral("top.v"), QStringLiteral("module top(input a, output z);\n"
                                                                    "  assign z = a + par + par(a);\n"
                                                                    "  assign z = sub(a), sub u(a);\n"
                                                                    "endmodule\n"));
    rebuild(top, QStringLiteral("top"));
    EXPECT_EQ(childNames("top"), QStringList({"par", "sub"}));
}
