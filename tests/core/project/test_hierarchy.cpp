// The module hierarchy: levels, recursion, VHDL scans, the ordered lists,
// the top search and the folders the rebuild reads.
#include "ProjectFixture.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectoryData.h"

#include "QtPrinters.h"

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

    // A unit of the folder by name, packages included.
    HdlConstruction* unit(const char* name) const
    {
        for (HDLFileData* record : hdl->filesDatas())
            for (HdlConstruction* found : record->getModuleDatas())
                if (found->name == QLatin1String(name))
                    return found;
        return nullptr;
    }

    QStringList childNames(const char* name) const
    {
        QStringList names;
        for (HdlConstruction* child : unit(name)->children)
            names << child->name;
        return names;
    }

    // The files the VHDL scans of the last rebuild read, sorted; each is
    // to be read once, by one scan.
    QStringList readOnce() const
    {
        const ProjectData::ScanReads& reads = f.project()->lastScanReads();
        QHash<QString, int> all = reads.instance;
        for (auto it = reads.definition.begin(); it != reads.definition.end(); ++it)
            all[it.key()] += it.value();
        QStringList names;
        for (auto it = all.begin(); it != all.end(); ++it) {
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
            names << QFileInfo(it.key()).fileName();
        }
        names.sort();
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
    rebuild(x, QStringLiteral("ex"));
    EXPECT_EQ(readOnce(), QStringList({"x.vhd", "y.vhd"}));
    EXPECT_EQ(childNames("ex"), QStringList{"why"});
    EXPECT_TRUE(childNames("why").isEmpty());
}

// A component and an entity instantiated without a port map, as GHDL takes
// them (core_project_ghdl_fixtures), are children like any instance.
TEST_F(Hierarchy, VhdlInstancesWithoutPortMap)
{
    const QString file = add(QStringLiteral("bare_instances.vhd"),
                             ProjectFixture::read(testDataPath("/data/bare_instances.vhd")));
    rebuild(file, QStringLiteral("bare"));
    EXPECT_EQ(childNames("bare"), QStringList({"leaf", "leaf2"}));
    EXPECT_EQ(unit("leaf")->level, 1);
    EXPECT_EQ(unit("leaf2")->level, 1);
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

// A name counts as used where it stands as a whole word of the body as the
// pattern "\\bname\\b" sees it: its word characters are ASCII, so a name
// next to a letter of another script or a sign is a word, one next to "_" is
// part of a longer one.
TEST_F(Hierarchy, TopSearchTakesWholeAsciiWords)
{
    add(QStringLiteral("x.v"), QStringLiteral("module x; /* b\u00e9 c\u2192 d_ */ endmodule\n"));
    for (const char* name : {"b", "c", "d"})
        add(QStringLiteral("%1.v").arg(name), QStringLiteral("module %1; endmodule\n").arg(name));
    QStringList names;
    for (HdlConstruction* candidate : ProjectData::findTopModuleInFiles(hdl->filesDatas()))
        names << candidate->name;
    EXPECT_EQ(names, QStringList({"x", "d"}));
}

// Names of other characters than word ones: a "$" name is found as the top
// and as a child (in the search and in the rebuild), an escaped identifier
// as the top; in the rebuild "$m$2" and "m$2x" link no "m$2".
TEST_F(Hierarchy, TopSearchFindsOddNames)
{
    const QString file = add(QStringLiteral("odd.v"), QStringLiteral("module top; m$1 u1(); $m$2 x(); m$2x y(); endmodule\n"
                                                "module m$1; m$2 u(); endmodule\n"
                                                "module m$2; endmodule\nmodule m$top; endmodule\n"
                                                "module \\lone+top (input b); endmodule\n"));
    QStringList names;
    for (HdlConstruction* candidate : ProjectData::findTopModuleInFiles(hdl->filesDatas()))
        names << candidate->name;
    EXPECT_EQ(names, QStringList({"top", "m$top", "\\lone+top"}));
    rebuild(file, QStringLiteral("top"));
    EXPECT_EQ(childNames("top"), QStringList{"m$1"});
    EXPECT_EQ(childNames("m$1"), QStringList{"m$2"});
    EXPECT_EQ(unit("m$2")->level, 2);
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

// Packages used by a declaration whose architecture lies in another file:
// the entity's file is read by the definition scan, which goes on into the
// files of the packages it finds (top -> p -> base); with p's body in a file
// of its own, p's declaration names its own file as its definition and is
// read once. The fixtures are valid VHDL (core_project_ghdl_fixtures).
TEST_F(Hierarchy, PackagesOfADeclarationFileAreFollowed)
{
    const QString data = testDataPath("/data/packages/");
    const struct {
        bool body;
        QStringList files;
    } cases[] = {
        {false, {"base.vhd", "pkgdecl.vhd", "ent.vhd", "arch.vhd"}},
        {true, {"base.vhd", "pkgdecl.vhd", "pkgbody.vhd", "ent.vhd", "arch.vhd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body ? "with a body" : "without a body");
        ProjectData* project = f.fresh();
        project->setChip(QStringLiteral("K1C100"));
        hdl = dynamic_cast<HdlSubDirectory*>(project->getSubDirectoryByName(QStringLiteral("hdl")));
        for (const QString& name : {"base.vhd", "pkgdecl.vhd", "pkgbody.vhd", "ent.vhd", "arch.vhd"})
            if (c.body || name != QLatin1String("pkgbody.vhd"))
                add(name, ProjectFixture::read(data + name));
        rebuild(f.path("ent.vhd"), QStringLiteral("top"));
        EXPECT_EQ(childNames("top"), QStringList{"p"});
        EXPECT_EQ(childNames("p"), QStringList{"base"});
        EXPECT_EQ(unit("p")->level, 1);
        EXPECT_EQ(unit("base")->level, 2);
        QStringList files;
        for (HDLFileData* record : project->getHierarchyHdlList())
            files << record->filename;
        EXPECT_EQ(files, c.files);
    }
}

// cp's body uses cq, cq uses cp: the rebuild ends, the cycle is cut where
// it closes and every file is in the list.
TEST_F(Hierarchy, PackageUseCycleEnds)
{
    const QString data = testDataPath("/data/package_cycle/");
    for (const QString& name : {"cp.vhd", "cq.vhd", "cpbody.vhd", "ctop.vhd"})
        add(name, ProjectFixture::read(data + name));
    rebuild(f.path("ctop.vhd"), QStringLiteral("ctop"));
    EXPECT_EQ(readOnce(), QStringList({"cp.vhd", "cpbody.vhd", "cq.vhd", "ctop.vhd"}));
    EXPECT_EQ(childNames("ctop"), QStringList{"cp"});
    EXPECT_EQ(childNames("cp"), QStringList{"cq"});
    EXPECT_TRUE(childNames("cq").isEmpty());
    QStringList files;
    for (HDLFileData* record : f.project()->getHierarchyHdlList())
        files << record->filename;
    files.sort();
    EXPECT_EQ(files, QStringList({"cp.vhd", "cpbody.vhd", "cq.vhd", "ctop.vhd"}));
}

// 24 levels of two files, each holding the bodies of both packages of the
// next level: 2^24 paths of definition scans, each file read once.
TEST_F(Hierarchy, StackedPackageBodiesAreReadOnce)
{
    const int levels = 24;
    for (int i = levels; i >= 1; --i)
        for (const char* side : {"a", "b"}) {
            QString text = QStringLiteral("package p%1%2 is\n  constant c : integer := %2;\nend p%1%2;\n").arg(side).arg(i);
            if (i < levels)
                text += QStringLiteral("package body pa%1 is\nend pa%1;\npackage body pb%1 is\nend pb%1;\n").arg(i + 1);
            add(QStringLiteral("%1%2.vhd").arg(side).arg(i), text);
        }
    const QString top = add(QStringLiteral("top.vhd"), QStringLiteral("use work.pa1.all;\nuse work.pb1.all;\n"
                                                                      "entity top is\nend top;\n"
                                                                      "architecture rtl of top is\nbegin\nend rtl;\n"));
    rebuild(top, QStringLiteral("top"));
    EXPECT_EQ(childNames("top"), QStringList({"pa1", "pb1"}));
    QStringList files{"top.vhd"};
    for (int i = 1; i <= levels; ++i)
        files << QStringLiteral("a%1.vhd").arg(i) << QStringLiteral("b%1.vhd").arg(i);
    files.sort();
    EXPECT_EQ(readOnce(), files);
}
