#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "FakeTunerDevice.h"
#include "app/SharedState.h"

TEST(SharedStateFoundTable, TheStateCountersAreTheFoundTableCounters) {
    SharedState state;
    SignalInfoRec r = lockedRecord(11000000, 1, 27500000);
    state.Found.append(1, 110000, 1.0f, QStringLiteral("ACM"), r);
    EXPECT_EQ(state.TransponderCount, 1);
    EXPECT_EQ(state.FoundCountV, 1);
    state.TransponderCount = state.FoundCountV = 0;  // as starting the device does
    EXPECT_EQ(state.Found.TransponderCount, 0);
    FoundCarrierTable scratch;
    scratch.append(0, 117000, 1.0f, QStringLiteral("ACM"), r);
    scratch.append(0, 118000, 1.0f, QStringLiteral("ACM"), r);
    state.Found = scratch;  // values copied, counters stay the shared ones
    EXPECT_EQ(state.TransponderCount, 2);
    EXPECT_EQ(state.FoundCountH, 2);
    state.Found.reset();
    EXPECT_EQ(state.TransponderCount, 0);
    EXPECT_EQ(state.FoundCountH, 0);
}
