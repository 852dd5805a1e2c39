// DES in every working mode with LUT joins and all joins on: the wire table
// stays consistent with the pins and every joined element holds its LUT and
// its flip-flop. (The writers' join sweep proves the models equivalent.)
#include "MapTestSupport.h"

class JoinDes : public MapTest
{
};

TEST_F(JoinDes, WireTableStaysConsistentInEveryMode)
{
    std::string out;
    ASSERT_EQ(eval("set f [open {" + std::string(TERRANT_SOURCE_DIR) +
                       "/tests/quilda/reader/data/des_lut4.v.gz} rb]; set t [zlib gunzip [read $f]]; close $f; set t",
                   &out),
              TCL_OK);
    const std::string des = Tcl_GetStringResult(interp);
    ASSERT_GT(des.size(), 100000u);
    for (const char* mode : {"", "zk", "nj5", "k47", "wq"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        map(des, withJoinMode(sketchSettings(mode), 63));
        EXPECT_EQ(wireTableProblems(g_api), "");
        int joined = 0;
        for (const CellInstance& e : g_api->elements) {
            if (e.usesReg && e.usesLut) {
                ++joined;
                EXPECT_EQ(e.components.size(), 2u) << e.name;
            }
        }
        EXPECT_GT(joined, 0);
    }
}
