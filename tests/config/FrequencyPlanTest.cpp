/*
 * Checks how seven frequency edit texts (two oscillators, switch frequency, band edges and
 * registration range) become a plan that maps real RF onto a virtual frequency the tuner library
 * handles with the LOFs the plan gives it. presetTexts and edits build the text sets.
 * computeFrequencyPlan parses, clamps and rewrites those texts in place, so tests check both the
 * plan and the texts afterwards. A mirrored plan, whose oscillator lies above the band, places RF
 * inverted below VirtualShiftMhz so the virtual range still starts at 10700.
 * computeStartupFrequencyPlan works from stored numbers and keeps a 50 MHz span, while
 * clampFrequencyPlanInput keeps each kHz value within 32 bits.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <utility>
#include <vector>

#include "config/CodeTables.h"
#include "config/FrequencyPlan.h"

namespace {

// Only row 0 reads the stored input, so a default input does for every other row. An unknown row
// fails the test and yields empty texts.
FrequencyEditTexts presetTexts(int row) {
    const auto texts = bandPresetTexts(row, FrequencyPlanInput{});
    EXPECT_TRUE(texts.has_value()) << row;
    return texts.value_or(FrequencyEditTexts{});
}

// The arguments follow the field order of FrequencyEditTexts: both oscillators, switch, band min
// and max, registration start and stop.
FrequencyEditTexts edits(const char* lo1, const char* lo2, const char* fswap, const char* bandMin, const char* bandMax,
                         const char* start, const char* stop) {
    return FrequencyEditTexts{lo1, lo2, fswap, bandMin, bandMax, start, stop};
}

}  // namespace

TEST(FrequencyPlan, KuUniversalPresetIsANormalPlanWithoutShift) {
    FrequencyEditTexts t = presetTexts(3);
    // The universal plan passes the real oscillators 9750 and 10600 MHz and the switch 11700 MHz
    // to the library unchanged, and its virtual range equals RF. Expand stays off because Lo1 and
    // Lo2 differ.
    const FrequencyPlan p = computeFrequencyPlan(t);
    EXPECT_FALSE(p.Mirrored);
    EXPECT_EQ(p.VirtualShiftMhz, 0);
    EXPECT_EQ(p.LibLof1Khz, 9750000);
    EXPECT_EQ(p.LibLof2Khz, 10600000);
    EXPECT_EQ(p.TuneLofSwKhz, 11700000);
    EXPECT_EQ(p.VirtStartMhz, 10700);
    EXPECT_EQ(p.VirtStopMhz, 12750);
    EXPECT_FALSE(p.ExpandEnabled);
    EXPECT_EQ(t.regStartMhz, "10700");
    EXPECT_EQ(t.regStopMhz, "12750");
}

TEST(FrequencyPlan, CBandPresetIsMirroredAndGivesTheTrueIntermediateFrequency) {
    FrequencyEditTexts t = presetTexts(5);
    const FrequencyPlan p = computeFrequencyPlan(t);
    EXPECT_TRUE(p.Mirrored);
    EXPECT_EQ(p.VirtualShiftMhz, 14900);
    EXPECT_EQ(p.LibLof1Khz, 9750000);
    EXPECT_EQ(p.LibLof2Khz, 9750000);
    EXPECT_EQ(p.LibLofSwMhz, 14900 - 3400);
    EXPECT_EQ(p.VirtStartMhz, 10700);
    EXPECT_EQ(p.VirtStopMhz, 11500);
    EXPECT_TRUE(p.ExpandEnabled);
    // Worked: shift 14900 = 10700 + 4200 maps the band top to virtual 10700 and 3400 to 11500. RF
    // 3800 MHz gives virtual 14900 - 3800 = 11100 MHz. Subtracting the library LOF 9750 leaves
    // 1350 MHz, the real IF 5150 - 3800.
    const int32_t v = virtualFromRfKhz(3800000, p.VirtualShiftMhz, p.Mirrored);
    EXPECT_EQ(v, 11100000);
    EXPECT_EQ(v - p.LibLof1Khz, 5150000 - 3800000);
    EXPECT_EQ(rfMhzFromVirtualKhz(v, p.VirtualShiftMhz, p.Mirrored), 3800);
    EXPECT_EQ(t.bandMinMhz, "3400");
    EXPECT_EQ(t.bandMaxMhz, "4200");
}

// For every preset but Custom, the virtual range starts at 10700 and keeps the band width. At the
// band bottom, middle and top, the library's LOF subtraction must give the real IF |RF - LO|, and
// RF must survive a round trip in MHz.
TEST(FrequencyPlan, EveryPresetMapsItsBandOntoTheLibrarysIntermediateFrequency) {
    for (int row = 1; row < kBandPresetCount; ++row) {
        const BandPreset& b = bandPresets()[size_t(row)];
        FrequencyEditTexts t = presetTexts(row);
        const FrequencyPlan p = computeFrequencyPlan(t);
        EXPECT_EQ(p.ExpandEnabled, b.Lo1Mhz == b.Lo2Mhz) << row;
        EXPECT_EQ(p.VirtStartMhz, 10700) << row;
        EXPECT_EQ(p.VirtStopMhz - p.VirtStartMhz, b.FmaxMhz - b.FminMhz) << row;
        for (int32_t rfMhz : {b.FminMhz, (b.FminMhz + b.FmaxMhz) / 2, b.FmaxMhz}) {
            // The extra 123 kHz makes the round trip also cover frequencies that are not whole
            // MHz.
            const int32_t rfKhz = rfMhz * 1000 + 123;
            const int32_t v = virtualFromRfKhz(rfKhz, p.VirtualShiftMhz, p.Mirrored);
            // The lower bound allows 1 MHz less: in a mirrored plan the band top plus 123 kHz maps
            // to 10700000 - 123 kHz, and integer division gives 10699.
            EXPECT_GE(v / 1000, p.VirtStartMhz - 1) << row;
            EXPECT_LE(v / 1000, p.VirtStopMhz) << row;
            // The library subtracts the LOF of the band the virtual frequency falls in.
            const bool high = v >= p.TuneLofSwKhz;
            // The library takes LOF2 at or above the switch frequency and LOF1 below it.
            const int32_t lofKhz = high ? p.LibLof2Khz : p.LibLof1Khz;
            // Mirroring reverses the order, so in a mirrored plan the high virtual side
            // corresponds to the real Lo1 and the low side to Lo2.
            const int32_t realLoKhz = (p.Mirrored ? !high : high) ? b.Lo2Mhz * 1000 : b.Lo1Mhz * 1000;
            EXPECT_EQ(v - lofKhz, std::abs(rfKhz - realLoKhz)) << "row " << row << " rf " << rfMhz;
            EXPECT_EQ(rfMhzFromVirtualKhz(virtualFromRfKhz(rfMhz * 1000, p.VirtualShiftMhz, p.Mirrored),
                                          p.VirtualShiftMhz, p.Mirrored),
                      rfMhz)
                << row;
        }
    }
}

// An oscillator given in MHz and one given in kHz both end as 9750000 kHz. The registration range
// keeps at least 2 MHz: a start at the band top moves down to 12748, and a stop below the start or
// the band becomes start + 2. Unreadable texts fall back to 9750 MHz and 10700..12750, and an
// empty range takes the band edges.
TEST(FrequencyPlan, EditTextsAreClampedAndFallBackToDefaults) {
    struct Case {
        const char* what;
        FrequencyEditTexts in;
        int32_t lo1Khz, bandMin, bandMax, start, stop;
        const char *edit13, *edit14;
    } cases[] = {
        {"LO in MHz", edits("9750", "10600", "11700", "10700", "12750", "10700", "12750"),
         9750000, 10700, 12750, 10700, 12750, "10700", "12750"},
        {"LO in kHz", edits("9750000", "10600000", "11700", "10700", "12750", "10700", "12750"),
         9750000, 10700, 12750, 10700, 12750, "10700", "12750"},
        {"start at the top keeps a 2 MHz span", edits("9750", "10600", "11700", "10700", "12750", "12749", "12750"),
         9750000, 10700, 12750, 12748, 12750, "12748", "12750"},
        {"stop below the band", edits("9750", "10600", "11700", "10700", "12750", "10700", "10000"),
         9750000, 10700, 12750, 10700, 10702, "10700", "10702"},
        {"stop below start", edits("9750", "10600", "11700", "10700", "12750", "11000", "10900"),
         9750000, 10700, 12750, 11000, 11002, "11000", "11002"},
        {"range outside the band", edits("9750", "10600", "11700", "10700", "12750", "9000", "13000"),
         9750000, 10700, 12750, 10700, 12750, "10700", "12750"},
        {"texts that are no numbers", edits("x", "", "?", "band", "12,75", "s", "e"),
         9750000, 10700, 12750, 10700, 12750, "10700", "12750"},
        {"missing range takes the band", edits(" 9750000", "10600000", "11700", "11000", "12000", "", ""),
         9750000, 11000, 12000, 11000, 12000, "11000", "12000"},
    };
    // The loop variable is not const because computeFrequencyPlan rewrites the range texts in
    // c.in, which the last two checks read.
    for (Case& c : cases) {
        const FrequencyPlan p = computeFrequencyPlan(c.in);
        EXPECT_EQ(p.Lo1Khz, c.lo1Khz) << c.what;
        EXPECT_EQ(p.BandMinMhz, c.bandMin) << c.what;
        EXPECT_EQ(p.BandMaxMhz, c.bandMax) << c.what;
        EXPECT_EQ(p.RegStartMhz, c.start) << c.what;
        EXPECT_EQ(p.RegStopMhz, c.stop) << c.what;
        EXPECT_EQ(c.in.regStartMhz, c.edit13) << c.what;
        EXPECT_EQ(c.in.regStopMhz, c.edit14) << c.what;
    }
}

TEST(FrequencyPlan, MirroredPlanShrinksTheBandToTheRegistrationRange) {
    // The mirrored plan narrows the band to the registration range 3600..4000 and rewrites the
    // band texts. The shift is then 10700 + 4000 = 14700, library LOF1 is 14700000 - 5150000 kHz,
    // and the range's offsets from the narrowed band bottom are 0 and 400.
    FrequencyEditTexts t = edits("5150", "5150", "4200", "3400", "4200", "3600", "4000");
    const FrequencyPlan p = computeFrequencyPlan(t);
    EXPECT_TRUE(p.Mirrored);
    EXPECT_EQ(t.bandMinMhz, "3600");
    EXPECT_EQ(t.bandMaxMhz, "4000");
    EXPECT_EQ(p.BandMinMhz, 3600);
    EXPECT_EQ(p.BandMaxMhz, 4000);
    EXPECT_EQ(p.VirtualShiftMhz, 14700);
    EXPECT_EQ(p.LibLof1Khz, 14700000 - 5150000);
    EXPECT_EQ(p.RegStartOffsetMhz, 0);
    EXPECT_EQ(p.RegStopOffsetMhz, 400);
    // The normal plan never touches the band edges.
    FrequencyEditTexts ku = edits("9750", "10600", "11700", "10700", "12750", "11000", "11500");
    computeFrequencyPlan(ku);
    EXPECT_EQ(ku.bandMinMhz, "10700");
    EXPECT_EQ(ku.bandMaxMhz, "12750");
}

TEST(FrequencyPlan, StartupVariantKeepsA50MhzSpanAndTheMirroredBandEdges) {
    // The startup plan widens a short registration range to 50 MHz. A start of 12740 at the band
    // top moves down to 12700, and the ranges 10700..10710 and 11000..11020 grow their stops to
    // 10750 and 11050.
    FrequencyPlanInput ku{9750000, 10600000, 11700, 10700, 12750, 12740, 12750};
    FrequencyPlan p = computeStartupFrequencyPlan(ku);
    EXPECT_EQ(p.RegStartMhz, 12700);
    EXPECT_EQ(p.RegStopMhz, 12750);

    ku.RegStartMhz = 10700;
    ku.RegStopMhz = 10710;
    p = computeStartupFrequencyPlan(ku);
    EXPECT_EQ(p.RegStartMhz, 10700);
    EXPECT_EQ(p.RegStopMhz, 10750);

    ku.RegStartMhz = 11000;
    ku.RegStopMhz = 11020;
    p = computeStartupFrequencyPlan(ku);
    EXPECT_EQ(p.RegStopMhz, 11050);

    const FrequencyPlanInput c{5150, 5150, 4200, 3400, 4200, 3600, 4000};
    // In the startup plan, the mirrored band keeps its edges 3400..4200 and the range sits inside
    // it. The shift is 14900, the offsets from 3400 are 200 and 600, and virtual 14900 - 4000 =
    // 10900 to 14900 - 3600 = 11300.
    p = computeStartupFrequencyPlan(c);
    EXPECT_TRUE(p.Mirrored);
    EXPECT_EQ(p.BandMinMhz, 3400);
    EXPECT_EQ(p.BandMaxMhz, 4200);
    EXPECT_EQ(p.VirtualShiftMhz, 14900);
    EXPECT_EQ(p.RegStartOffsetMhz, 200);
    EXPECT_EQ(p.RegStopOffsetMhz, 600);
    EXPECT_EQ(p.VirtStartMhz, 10900);
    EXPECT_EQ(p.VirtStopMhz, 11300);
    EXPECT_EQ(p.LibLofSwMhz, 14900 - 3600);
}

TEST(FrequencyPlan, BandPresetRowsGiveTheSevenEditTexts) {
    // The stored input deliberately mixes MHz and kHz oscillators to show that row 0 echoes it as
    // text unchanged.
    const FrequencyPlanInput stored{9750, 10600000, 11700, 10800, 12700, 11000, 12000};
    const auto custom = bandPresetTexts(0, stored);
    ASSERT_TRUE(custom);
    EXPECT_EQ((QStringList{custom->lo1, custom->lo2, custom->fswapMhz, custom->bandMinMhz, custom->bandMaxMhz,
                           custom->regStartMhz, custom->regStopMhz}),
              (QStringList{"9750", "10600000", "11700", "10800", "12700", "11000", "12000"}));
    // Row 12 ignores the stored input and gives its own values, with the registration range equal
    // to the band.
    const auto ka = bandPresetTexts(12, stored);
    ASSERT_TRUE(ka);
    EXPECT_EQ((QStringList{ka->lo1, ka->lo2, ka->fswapMhz, ka->bandMinMhz, ka->bandMaxMhz, ka->regStartMhz,
                           ka->regStopMhz}),
              (QStringList{"21200", "21200", "20250", "19700", "20250", "19700", "20250"}));
    // Only rows 0..14 give texts; 15 and -1 give none.
    EXPECT_FALSE(bandPresetTexts(15, stored));
    EXPECT_FALSE(bandPresetTexts(-1, stored));
}

TEST(FrequencyPlan, AbsurdEditValuesAreClampedAndRewritten) {
    // Every field is set to an int32 extreme, and the range is inverted.
    FrequencyEditTexts t = edits("-2147483648", "2147483647", "2147483647", "-2147483648", "2147483647",
                                 "2147483647", "-2147483648");
    const FrequencyPlan p = computeFrequencyPlan(t);
    // Clamped names every changed field in edit order, and the oscillator and switch texts are
    // rewritten with the clamped values.
    EXPECT_EQ(p.Clamped, (QStringList{"FLo1", "FLo2", "Fswp", "Fmin", "Fmax", "Fstart", "Fstop"}));
    EXPECT_EQ(p.Lo1Khz, 0);
    EXPECT_EQ(p.Lo2Khz, kPlanMaxMhz * 1000);
    EXPECT_EQ(p.FswapMhz, kPlanMaxMhz);
    EXPECT_EQ((QStringList{t.lo1, t.lo2, t.fswapMhz}), (QStringList{"0", "40000000", "40000"}));
    // The oscillator lies above the 0..2500 MHz band: mirrored, the band shrinks to the range.
    EXPECT_TRUE(p.Mirrored);
    EXPECT_EQ(p.RegStartMhz, kPlanMaxBandMhz - 2);
    EXPECT_EQ(p.RegStopMhz, kPlanMaxBandMhz);
    // The status lists every clamped field with its final value. The values come from the
    // rewritten texts, so Fmin and Fmax show 2498 and 2500, the band after the mirrored narrowing.
    EXPECT_EQ(clampedPlanStatus(p.Clamped, parseFrequencyEdits(t)),
              " Frequency out of range, set to FLo1=0 FLo2=40000000 Fswp=40000 Fmin=2498 Fmax=2500 Fstart=2498 Fstop=2500");
}

TEST(FrequencyPlan, InputsAreClampedToSaneMegahertzValues) {
    struct Case {
        FrequencyPlanInput in;
        QStringList clamped;
        int32_t lo1, lo2, fswap, bandMin, bandMax;
    };
    // clampFrequencyPlanInput limits fields in place and returns the names of those it changed.
    // Oscillators keep their unit, MHz or kHz, while they fit, and a band max below the min
    // becomes min + 2.
    const Case cases[] = {
        {{9750, 10600, 11700, 10700, 12750, 10700, 12750}, {}, 9750, 10600, 11700, 10700, 12750},
        {{9750000, 10600000, 11700, 17700, 20200, 17700, 20200}, {}, 9750000, 10600000, 11700, 17700, 20200},
        // kHz typed where MHz is meant, a huge band, a band of no width
        {{9750, 10600, 11700000, 10700, 12750000, 10700, 12750}, {"Fswp", "Fmax"}, 9750, 10600, 40000, 10700, 13200},
        {{9750, 10600, 11700, 10700, 10000, 10700, 12750}, {"Fmax"}, 9750, 10600, 11700, 10700, 10702},
        {{-1, 2147483647, -5, -3, 2147483647, 0, 0}, {"FLo1", "FLo2", "Fswp", "Fmin", "Fmax"}, 0, 40000000, 0, 0, 2500},
    };
    for (const Case& c : cases) {
        FrequencyPlanInput in = c.in;
        EXPECT_EQ(clampFrequencyPlanInput(in), c.clamped);
        EXPECT_EQ(in.Lo1, c.lo1);
        EXPECT_EQ(in.Lo2, c.lo2);
        EXPECT_EQ(in.FswapMhz, c.fswap);
        EXPECT_EQ(in.BandMinMhz, c.bandMin);
        EXPECT_EQ(in.BandMaxMhz, c.bandMax);
        // Every kHz value of the plan then fits 32 bits.
        const FrequencyPlan p = computeStartupFrequencyPlan(c.in);
        EXPECT_EQ(int64_t(p.TuneLofSwKhz), int64_t(p.LibLofSwMhz) * 1000);
        EXPECT_EQ(int64_t(virtualFromRfKhz(p.RegStopMhz * 1000, p.VirtualShiftMhz, p.Mirrored)) / 1000,
                  int64_t(p.Mirrored ? p.RegStartOffsetMhz : p.RegStopOffsetMhz) + 10700);
    }
}

// The state starts with a plan that was never computed: it must be the plan of the default inputs,
// or the first calls before start-up would use oscillators that no plan gives.
TEST(FrequencyPlan, AnUncomputedPlanIsThePlanOfTheDefaultInputs) {
    const FrequencyPlan made;
    const FrequencyPlan computed = computeFrequencyPlan(FrequencyPlanInput{}, 2, true);
    std::vector<std::pair<QString, QString>> madeFields, computedFields;
    // collect returns a visitor that records each state field as its name and its value as number
    // text, so a mismatch names the differing field.
    auto collect = [](std::vector<std::pair<QString, QString>>& into) {
        return [&into](const char* name, const auto& value) { into.emplace_back(name, QString::number(value)); };
    };
    made.visitStateFields(collect(madeFields));
    computed.visitStateFields(collect(computedFields));
    EXPECT_EQ(madeFields, computedFields);
    // Besides the visited fields, the LOFs handed to the library and to tuning and the expand flag
    // must match too.
    EXPECT_EQ(made.libraryLofs(), computed.libraryLofs());
    EXPECT_EQ((LofArgs{made.TuneLof1Khz, made.TuneLof2Khz, made.TuneLofSwKhz}),
              (LofArgs{computed.TuneLof1Khz, computed.TuneLof2Khz, computed.TuneLofSwKhz}));
    EXPECT_EQ(made.ExpandEnabled, computed.ExpandEnabled);
    EXPECT_TRUE(computed.Clamped.isEmpty());
}
