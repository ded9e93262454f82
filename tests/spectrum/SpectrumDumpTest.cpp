/*
 * Checks that dumpSpectrum writes one line per index of the chosen half of SpecPol, as SpecBaseMhz
 * plus the index and the level to two decimals, takes the polarization letter in either case, and
 * returns non-empty text when none is given.
 */
#include <gtest/gtest.h>

#include "spectrum/SpectrumDump.h"

TEST(SpectrumDump, PrintsOneMhzLevelPairPerLineOfTheChosenPolarization) {
    SpectrumArrays arrays;
    arrays.SpecBaseMhz = 10700;
    arrays.SpecPol.fill(-50.0f);
    arrays.SpecPol[size_t(kPolOffsetH + 3)] = -41.256f;
    arrays.SpecPol[size_t(kPolOffsetV + 3)] = -60.0f;
    QString text;
    QTextStream out(&text);
    EXPECT_TRUE(dumpSpectrum(arrays, 2, 4, {QStringLiteral("H")}, out).isEmpty());
    out.flush();
    EXPECT_EQ(text, QStringLiteral("10702 -50.00\n10703 -41.26\n10704 -50.00\n"));
    text.clear();
    EXPECT_TRUE(dumpSpectrum(arrays, 3, 3, {QStringLiteral("v")}, out).isEmpty());
    out.flush();
    EXPECT_EQ(text, QStringLiteral("10703 -60.00\n"));
    EXPECT_FALSE(dumpSpectrum(arrays, 3, 3, {}, out).isEmpty());
}
