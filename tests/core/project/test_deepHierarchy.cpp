// Hierarchies as deep as a design is long, rebuilt on a small stack: chains
// of files in Verilog and VHDL, a chain of package bodies read by definition
// scans, a chain written leaf first and a cycle through a whole chain.
#include "ProjectFixture.h"
#include "SmallStack.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "sources/SubDirectory.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {

class DeepHierarchy : public ::testing::Test
{
protected:
    ProjectFixture f;

    // A project of `files` (name, text), loaded from its project file.
    void load(const QList<QPair<QString, QString>>& files)
    {
        const QString folder = f.path(QStringLiteral("deep"));
        QString project = QStringLiteral("project_name=deep\nproject_directory=%1\nproject_full_path=%1/deep.zkprj\n"
                                         "creation_date=12/17/26\ncreation_time=2:00:00 AM UTC\n"
                                         "last_change_date=12/17/26\nlast_change_time=2:00:00 AM UTC\n")
                              .arg(folder);
        for (const auto& file : files) {
            ProjectFixture::write(folder + QLatin1Char('/') + file.first, file.second);
            project += QStringLiteral("subdir_file={hdl, %1/%2, work, active}\n").arg(folder, file.first);
        }
        project += QStringLiteral("synthesis_tool=yosys\nflow=LIB\nchip=K1C100\npvt=typ_V1.2_T25\n");
        ProjectFixture::write(folder + QStringLiteral("/deep.zkprj"), project);
        ASSERT_EQ(f.project()->load(folder + QStringLiteral("/deep.zkprj")), 0) << f.project()->loadError().toStdString();
        hdl = f.project()->getSubDirectoryByName(QStringLiteral("hdl"));
    }

    // The rebuild with `top` of `file`, run on a small stack.
    void rebuild(const QString& file, const QString& top)
    {
        f.project()->setTopModule(f.path(QStringLiteral("deep/") + file), top);
        ASSERT_NE(f.project()->getTopModule(), nullptr);
        onSmallStack([this] { f.project()->findModuleDependencies(); });
    }

    HdlConstruction* unit(int i) const { return hdl->getModuleDataByName(QStringLiteral("m%1").arg(i)); }

    double chainInOneFileCpu(int length);

    // Every m<i> at level i, linked to m<i + 1>.
    void expectChain(int length) const
    {
        for (int i = 0; i < length; ++i) {
            ASSERT_NE(unit(i), nullptr) << i;
            ASSERT_EQ(unit(i)->level, i) << i;
            ASSERT_EQ(unit(i)->children.size(), i + 1 < length ? 1 : 0) << i;
        }
    }

    SubDirectory* hdl = nullptr;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

QString verilog(int i, int next)
{
    return QStringLiteral("module m%1(input a, output y);\n").arg(i)
           + (next >= 0 ? QStringLiteral("  m%1 u(.a(a), .y(y));\n").arg(next) : QStringLiteral("  assign y = a;\n"))
           + QStringLiteral("endmodule\n");
}

} // namespace

// 1,500 Verilog files, each instantiating the next: the levels are the
// depths and the synthesis list holds the files deepest first.
TEST_F(DeepHierarchy, ChainOfVerilogFiles)
{
    const int length = 1500;
    QList<QPair<QString, QString>> files;
    for (int i = 0; i < length; ++i)
        files << qMakePair(QStringLiteral("m%1.v").arg(i), verilog(i, i + 1 < length ? i + 1 : -1));
    load(files);
    rebuild(QStringLiteral("m0.v"), QStringLiteral("m0"));
    expectChain(length);
    const QList<HDLFileData*> list = f.project()->getHierarchyHdlList();
    ASSERT_EQ(list.size(), length);
    EXPECT_EQ(list.first()->filename, QStringLiteral("m%1.v").arg(length - 1));
    EXPECT_EQ(list.last()->filename, QStringLiteral("m0.v"));
}

// 1,000 VHDL files, each architecture instantiating the next entity
// ("entity work.", the last one without a port map).
TEST_F(DeepHierarchy, ChainOfVhdlFiles)
{
    const int length = 1000;
    QList<QPair<QString, QString>> files;
    for (int i = 0; i < length; ++i) {
        QString text = QStringLiteral("entity m%1 is port (a : in bit); end m%1;\narchitecture rtl of m%1 is begin\n").arg(i);
        if (i + 1 < length)
            text += i + 2 < length ? QStringLiteral("  u : entity work.m%1 port map (a => a);\n").arg(i + 1)
                                   : QStringLiteral("  u : entity work.m%1;\n").arg(i + 1);
        files << qMakePair(QStringLiteral("m%1.vhd").arg(i), text + QStringLiteral("end rtl;\n"));
    }
    load(files);
    rebuild(QStringLiteral("m0.vhd"), QStringLiteral("m0"));
    expectChain(length);
}

// 3,000 modules of one file, the leaf first: every instantiation raised the
// levels of the whole chain below it again.
TEST_F(DeepHierarchy, ChainWrittenLeafFirst)
{
    const int length = 3000;
    QString text;
    for (int i = length - 1; i >= 0; --i)
        text += verilog(i, i + 1 < length ? i + 1 : -1);
    load({qMakePair(QStringLiteral("chain.v"), text)});
    rebuild(QStringLiteral("chain.v"), QStringLiteral("m0"));
    expectChain(length);
}

// The CPU time of a rebuild of a file of `length` chained modules (the best
// of two), which must be rebuilt right.
double DeepHierarchy::chainInOneFileCpu(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += verilog(i, i + 1 < length ? i + 1 : -1);
    const QString name = QStringLiteral("chain%1.v").arg(length);
    load({qMakePair(name, text)});
    f.project()->setTopModule(f.path(QStringLiteral("deep/") + name), QStringLiteral("m0"));
    double best = 0;
    for (int run = 0; run < 2; ++run) {
        double seconds = 0;
        onSmallStack([&] {
            const double start = threadCpuSeconds();
            f.project()->findModuleDependencies();
            seconds = threadCpuSeconds() - start;
        });
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    // The file's units in order (a look-up by name per unit would itself
    // take the square of the file).
    const HdlUnitList& units = hdl->filesDatas().first()->modules;
    EXPECT_EQ(units.size(), length);
    for (int i = 0; i < units.size(); ++i) {
        const HdlConstruction* unit = units.at(i);
        if (unit->level != i || unit->children.size() != (i + 1 < length ? 1 : 0)
            || (i + 1 < length && unit->children.at(0) != units.at(i + 1))) {
            ADD_FAILURE() << "m" << i << " is not linked to the next at level " << i;
            break;
        }
    }
    return best;
}

// A file of many modules: each "module" statement finds its unit by name,
// where the scan looked through every module of the file (50,000 modules
// in one file took 120 s). 32 times the modules take about 32 times the
// work (25 times here, give or take the caches; the scan of every module
// took 140 times): a scan that grows with the square of the file fails.
TEST_F(DeepHierarchy, OneFileOfManyModulesIsScannedInLinearTime)
{
    const double small = chainInOneFileCpu(500);
    const double large = chainInOneFileCpu(16000);
    EXPECT_LT(large, 60 * small) << "500 modules: " << small << " s, 16,000: " << large << " s of CPU";
}

// File i declares package p<i> and holds the body of p<i + 1>, declared in
// the next file (listed first, so the body finds its declaration): each
// body sends the definition scan into the next file from within a
// statement, 1,000 deep. Each file is read once.
TEST_F(DeepHierarchy, ChainOfPackageBodies)
{
    const int length = 1000;
    QList<QPair<QString, QString>> files;
    for (int i = length; i >= 1; --i) {
        QString text = QStringLiteral("package p%1 is\n  constant c : integer := %1;\nend p%1;\n").arg(i);
        if (i < length)
            text += QStringLiteral("package body p%1 is\nend p%1;\n").arg(i + 1);
        files << qMakePair(QStringLiteral("p%1.vhd").arg(i), text);
    }
    files << qMakePair(QStringLiteral("top.vhd"), QStringLiteral("use work.p1.all;\nentity top is\nend top;\n"
                                                                 "architecture rtl of top is\nbegin\nend rtl;\n"));
    load(files);
    rebuild(QStringLiteral("top.vhd"), QStringLiteral("top"));
    const ProjectData::ScanReads& reads = f.project()->lastScanReads();
    EXPECT_EQ(reads.definition.size(), length - 1);
    for (auto it = reads.definition.begin(); it != reads.definition.end(); ++it)
        EXPECT_EQ(it.value() + reads.instance.value(it.key()), 1) << it.key().toStdString();
    EXPECT_EQ(hdl->getModuleDataByName(QStringLiteral("top"))->children.size(), 1);
}

// The last of 1,500 files instantiates the first: the link that closes the
// cycle raised the chain once more (m0 to 1,500 and so on down), and it is
// cut.
TEST_F(DeepHierarchy, CycleThroughAChainIsCut)
{
    const int length = 1500;
    QList<QPair<QString, QString>> files;
    for (int i = 0; i < length; ++i)
        files << qMakePair(QStringLiteral("m%1.v").arg(i), verilog(i, (i + 1) % length));
    load(files);
    rebuild(QStringLiteral("m0.v"), QStringLiteral("m0"));
    for (int i = 0; i < length; ++i) {
        ASSERT_EQ(unit(i)->level, length + i) << i;
        ASSERT_EQ(unit(i)->children.size(), i + 1 < length ? 1 : 0) << i;
    }
}
