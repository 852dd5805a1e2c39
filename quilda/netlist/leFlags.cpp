/*
 * Gives a logic element its starting set of named on/off flags, chosen by working mode. addFlags
 * picks the function for the mode, and that function hands a fixed list of names and values to
 * addAll, which puts them into the element's own flag list. Nothing is kept between calls. Because
 * a default overwrites a flag of the same name, settings particular to one element have to be made
 * after this step.
 */
#include "leFlags.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "CellInstance.h"
#include "text/QuildaReport.h"
#include "quilda_api.h"

namespace {

void addAll(CellInstance& element, std::initializer_list<std::pair<const char*, bool>> defaults)
{
    // The debug line is opened before the loop and closed with [OK] after it, so a log that stops
    // at the arrow points to an element whose flags were not all added.
    reportDebug("Adding cell flags (%s) ---> ", element.name.c_str());
    for (const auto& flag : defaults)
        element.flags.add(String(flag.first), flag.second);
    debugLine("[OK]");
}

} // namespace

void addFlags(int mode, CellInstance& element)
{
    // SKETCH, NF and values outside the enum, such as the -1 of a mapper without a mode, reach the
    // default and leave the element unchanged. A new mode needs its own case here, or its elements
    // get no flags.
    switch (mode) {
    case ZK:
        addFlags_ZK(element);
        break;
    case NB:
        addFlags_NB(element);
        break;
    case NJ5:
        addFlags_NJ5(element);
        break;
    case NB2:
        addFlags_NB2(element);
        break;
    case WQ:
        addFlags_WQ(element);
        break;
    case K47:
        addFlags_K47(element);
        break;
    default:
        break;
    }
}

void addFlags_ZK(CellInstance& element)
{
    addAll(element, {{"c_LocalRout", false},
                     {"c_RegSel", false},
                     {"c_RegCh", true},
                     {"c_d<2>", true},
                     {"c_d<1>", false},
                     {"c_d<0>", false},
                     {"c_rout1", false},
                     {"c_rout2", false}});
}

void addFlags_NB(CellInstance& element)
{
    addAll(element, {{"c_GR", false},
                     {"c_GCLK", false},
                     {"c_GCLK1", false},
                     {"c_CLK", true},
                     {"c_IN", false},
                     {"c_F", false},
                     {"c_LS", false},
                     {"c_A_g", false},
                     {"c_B_g", false},
                     {"c_C_g", false}});
}

void addFlags_NJ5(CellInstance& element)
{
    addAll(element, {{"addnsub", true},
                     {"c_aload", false},
                     {"c_carry_nset", false},
                     {"c_lutin3_0", false},
                     {"c_lutin3_1", false},
                     {"c_reg_clk", false},
                     {"c_regcasc", false},
                     {"c_sldclren", false}});
}

void addFlags_NB2(CellInstance& element)
{
    // c_A_g, c_B_g and c_C_g start on here but off in NB, so the two lists can't be merged
    // although many names match.
    addAll(element, {{"c_A_g", true},
                     {"c_B_g", true},
                     {"c_C_g", true},
                     {"c_OT_FB", false},
                     {"c_GCLK2", false},
                     {"c_GCLK", false},
                     {"c_IN", false},
                     {"c_F", false},
                     {"c_LS", false},
                     {"c_GCLK_inv", false},
                     {"c_rb_inv", false},
                     {"c_EN_CO", false}});
}

void addFlags_WQ(CellInstance& element)
{
    addAll(element, {{"c_lutin1", false},
                     {"c_aload", false},
                     {"c_add_en", false},
                     {"c_shrd", false},
                     {"c_regin<0>", false},
                     {"c_regin<1>", false},
                     {"c_ald", false},
                     {"nc_nsload", false},
                     {"c_sclear", false},
                     {"c_clknen", false},
                     {"c_clr_to_aload", false},
                     {"c_lutout", true}});
}

void addFlags_K47(CellInstance& element)
{
    // This mode has no default flags; the debug line is written whole because no loop runs between
    // its two halves.
    reportDebug("Adding cell flags (%s) ---> [OK]\n", element.name.c_str());
}
