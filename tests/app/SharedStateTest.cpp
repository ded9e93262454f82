/*
 * Checks the found-carrier table kept in SharedState and the name lookup behind `print
 * STATE.NAME`. The first test follows the table's counters through append, a manual zeroing,
 * assignment from another table and reset. In this test, rows appended with a first argument of 1
 * are counted in FoundCountV and rows appended with 0 in FoundCountH. The second test sets fields
 * in several groups of the state, then reads them back by name through stateFieldText, which
 * returns std::nullopt for names it does not know.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "FakeTunerDevice.h"
#include "app/SharedState.h"
#include "app/StateFields.h"

TEST(SharedStateFoundTable, TheTableCountsItsRowsAndKeepsItsCountersOverCopiesAndResets) {
    SharedState state;
    SignalInfoRec r = lockedRecord(11000000, 1, 27500000);
    state.Found.append(1, 110000, 1.0f, QStringLiteral("ACM"), r);
    EXPECT_EQ(state.Found.TransponderCount, 1);
    EXPECT_EQ(state.Found.FoundCountV, 1);
    state.Found.TransponderCount = state.Found.FoundCountV = 0;  // as starting the device does
    EXPECT_EQ(state.Found.TransponderCount, 0);
    FoundCarrierTable scratch;
    scratch.append(0, 117000, 1.0f, QStringLiteral("ACM"), r);
    scratch.append(0, 118000, 1.0f, QStringLiteral("ACM"), r);
    state.Found = scratch;  // values copied, counters stay the state table's own
    EXPECT_EQ(state.Found.TransponderCount, 2);
    EXPECT_EQ(state.Found.FoundCountH, 2);
    // reset() must clear both the total and the per-polarization counts: after it, the two rows
    // that were copied in count as 0.
    state.Found.reset();
    EXPECT_EQ(state.Found.TransponderCount, 0);
    EXPECT_EQ(state.Found.FoundCountH, 0);
}

// `print STATE.NAME` finds every name by its group: the frequency plan's values under their old names,
// the rest beside them; an unknown name has no value.
TEST(SharedStateFields, PrintNamesShowTheValuesOfTheirGroups) {
    SharedState state;
    state.Plan.Lo1Khz = 5150000;
    state.Plan.VirtualShiftMhz = -6550;
    state.Plan.Mirrored = true;
    state.Plan.LibLofSwMhz = 4150;
    state.Tuning.TransponderFreqKhz = 3840000;
    state.Site.SatFolder = QStringLiteral("13°0E");
    state.Signal.NoiseLevelDbm = -51.5f;
    state.Tuning.Lofs = {1, 2, 3};
    // Lo2Khz, RegStopOffsetMhz and DiseqcCmd are never set in this test, so those rows check the
    // text a fresh SharedState gives. TuneLof2Khz and TuneLofSwKhz read the second and third
    // entries of Lofs {1, 2, 3}.
    const std::pair<const char*, const char*> cases[] = {
        {"Lo1Khz", "5150000"},       {"VirtualShiftMhz", "-6550"}, {"PlanMirrored", "1"},
        {"LibLofSwMhz", "4150"},     {"Lo2Khz", "10600000"},       {"RegStopOffsetMhz", "2050"},
        {"TransponderFreqKhz", "3840000"}, {"SatFolder", "13°0E"}, {"NoiseLevelDbm", "-51.5"},
        {"TuneLof2Khz", "2"},        {"TuneLofSwKhz", "3"},        {"DiseqcCmd", "E0 10 38 F0"},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(stateFieldText(state, QString::fromLatin1(name)), std::optional<QString>(QString::fromUtf8(value))) << name;
    // Inside Plan the field is called Mirrored, but it is printed as PlanMirrored, so the bare
    // name finds nothing.
    EXPECT_EQ(stateFieldText(state, QStringLiteral("Mirrored")), std::nullopt);
    EXPECT_EQ(stateFieldText(state, QStringLiteral("NoSuchThing")), std::nullopt);
}
