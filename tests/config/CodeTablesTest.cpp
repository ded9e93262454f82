/*
 * Checks the tables that turn tuner codes into display texts and required EsNo values. Most tests
 * are a table of cases run through one loop that tags each failure with its case. Texts are
 * compared with their padding blanks, and codes just outside a table, above or below, must give
 * its question-mark text. Other tests cross-check tables against each other: for MODCODs 1..28,
 * names, code rates and FEC codes must agree, and the MODCOD EsNo table must equal the rule-based
 * requiredEsNo. The last test pins the band preset rows and the capability bit list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "config/CodeTables.h"

TEST(CodeTables, TextsKeepTheirBlanksAndCodesOutsideATableGiveQuestionMark) {
    struct Case {
        const char* table;
        // A std::function field lets the lookups of every table share one Case type and one loop.
        std::function<QString(int)> lookup;
        int code;
        const char* expected;
    } cases[] = {
        {"modulation", modulationName, 0, " ? "},       {"modulation", modulationName, 1, " QPSK"},
        {"modulation", modulationName, 5, " QPSK2"},    {"modulation", modulationName, 9, "  DSS"},
        {"modulation", modulationName, 16, " 8VSB"},    {"modulation", modulationName, 33, "256APSK_L"},
        {"modulation", modulationName, 34, " ? "},      {"modulation", modulationName, -1, " ? "},
        {"fec", fecName, 0, " ? "},                     {"fec", fecName, 9, "9/10"},
        {"fec", fecName, 27, "77/90"},                  {"fec", fecName, 28, " ? "},
        {"fec scan", fecNameBlindScan, 0, "0/1"},       {"fec scan", fecNameBlindScan, 13, "3/5"},
        {"fec scan", fecNameBlindScan, 28, " ? "},      {"fec scan", fecNameBlindScan, -3, " ? "},
        {"polarization", polarizationName, 0, "H/L (18V)"}, {"polarization", polarizationName, 1, "V/R (13V)"},
        {"polarization", polarizationName, 2, " ? "},
        {"off/on", offOnName, 0, "Off"},                {"off/on", offOnName, 1, " On"},
        {"off/on", offOnName, 255, " ? "},
        {"coding mode", codingModeName, 4, "VCM1"},     {"coding mode", codingModeName, 5, " ? "},
        {"standard", standardName, 2, "DVB-S2"},        {"standard", standardName, 3, " DSS"},
        {"standard", standardName, 12, "ISDBS"},        {"standard", standardName, 13, " ? "},
        {"switch", switchStateName, 0, " - "},          {"switch", switchStateName, 2, " On"},
        {"frame", frameSizeName, 1, "Short"},           {"stream type", streamTypeName, 3, "Packetized"},
        {"stream type", streamTypeName, 4, " ? "},
        {"pls modcod", plsModcodName, 0, " < ? >  "},   {"pls modcod", plsModcodName, 11, "QPSK2 9/10"},
        {"pls modcod", plsModcodName, 29, "  - ? -  "}, {"pls modcod", plsModcodName, 31, "- ? ? ? -"},
        {"pls modcod", plsModcodName, 32, " ? "},
        {"code rate", modcodCodeRate, 0, "-?-"},        {"code rate", modcodCodeRate, 32, " - "},
        {"code rate", modcodCodeRate, 33, " ? "},
    };
    // The table name and code are streamed into the failure message, since one loop covers every
    // table.
    for (const Case& c : cases) EXPECT_EQ(c.lookup(c.code), c.expected) << c.table << " " << c.code;
}

TEST(CodeTables, ModcodNamesRatesAndFecCodesDescribeTheSameModcods) {
    // For MODCODs 1..28, each name must end with a blank and its code rate, and the FEC code must
    // name the same rate, so the three tables cannot drift apart.
    for (int m = 1; m <= 28; ++m) {
        const QString rate = modcodCodeRate(m);
        EXPECT_TRUE(plsModcodName(m).endsWith(" " + rate)) << m;
        EXPECT_EQ(fecName(modcodFecCode(m)), rate) << m;
    }
    // Codes outside 1..28, including 29..34 and negative ones, have no FEC code and give 0.
    for (int m : {0, 29, 30, 31, 32, 33, 34, -1}) EXPECT_EQ(modcodFecCode(m), 0) << m;
}

TEST(CodeTables, Dvbs2ModcodFromModulationAndFec) {
    struct Case {
        int modulation, fec, modcod;
    } cases[] = {
        {5, 10, 1}, {5, 1, 4}, {5, 9, 11}, {2, 13, 12}, {2, 9, 17}, {3, 2, 18}, {3, 9, 23},
        {4, 3, 24}, {4, 9, 28},
        {1, 1, 0},   // DVB-S QPSK has no DVB-S2 MODCOD
        {2, 1, 0},   // 8PSK 1/2 does not exist
        {4, 2, 0},   // 32APSK 2/3 does not exist
        {5, 0, 0}, {0, 0, 0}, {5, 99, 0},
    };
    // A modulation and FEC pair with no DVB-S2 MODCOD, or an unknown code, must give 0 rather than
    // a neighbouring MODCOD.
    for (const Case& c : cases) EXPECT_EQ(dvbs2Modcod(c.modulation, c.fec), c.modcod) << c.modulation << "/" << c.fec;
}

TEST(CodeTables, RequiredEsNoFollowsTheRuleRowsInOrder) {
    struct Case {
        const char* what;
        int modulation, fec, standard, streams, frame;
        float noMatch, expected;
    } cases[] = {
        {"DVB-S QPSK 1/2", 1, 1, 1, 0, 0, 0.1f, 2.69f},
        {"DVB-S QPSK 7/8", 1, 7, 1, 0, 0, 0.1f, 7.24f},
        {"QPSK 8/9 has no row", 1, 8, 1, 0, 0, 0.1f, 0.1f},
        {"8PSK 2/3 not DVB-S2", 2, 2, 1, 0, 0, 0.0f, 8.12f},
        {"8PSK 2/3 DVB-S2 replaces", 2, 2, 2, 0, 0, 0.0f, 6.62f},
        {"8PSK 3/5 only with DVB-S2", 2, 13, 1, 0, 0, 0.0f, 0.0f},
        {"16APSK 3/4 single stream", 3, 3, 1, 0, 0, 0.0f, 13.99f},
        {"16APSK 3/4 multistream", 3, 3, 1, 2, 0, 0.0f, 11.43f},
        {"16APSK 8/9 and above", 3, 8, 1, 0, 0, 0.0f, 16.68f},
        {"16APSK code 27", 3, 27, 1, 1, 0, 0.0f, 14.12f},
        {"16APSK 3/4 DVB-S2 short frames", 3, 3, 2, 0, 1, 0.0f, 10.51f},
        {"16APSK 7/8 DVB-S2 keeps the DVB-S row", 3, 7, 2, 0, 0, 0.0f, 15.68f},
        {"QPSK2 1/4 any standard", 5, 10, 0, 0, 0, 0.1f, -2.35f},
        {"QPSK2 9/10", 5, 9, 2, 0, 0, 0.1f, 6.42f},
        {"32APSK only with DVB-S2", 4, 3, 1, 0, 0, 0.0f, 0.0f},
        {"32APSK 9/10 DVB-S2", 4, 9, 2, 0, 0, 0.0f, 16.05f},
        {"no match, short frames", 0, 0, 0, 0, 1, 0.1f, 0.4f},
        {"feed report default is the SNR", 9, 1, 3, 0, 0, 7.7f, 7.7f},
    };
    // Rows are tried in order and a later row may replace an earlier one: 8PSK 2/3 gives 8.12 with
    // standard 1 but 6.62 with standard 2. When no row matches, the noMatch argument comes back,
    // except that short frames turn noMatch 0.1 into 0.4.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(requiredEsNo(c.modulation, c.fec, c.standard, c.streams, c.frame, c.noMatch), c.expected)
            << c.what;
}

TEST(CodeTables, ModcodEsNoTableMatchesTheRuleForEveryDvbs2Modcod) {
    // Modulation codes of the families in MODCOD order: QPSK2 (5), 8PSK (2), 16APSK (3), 32APSK
    // (4).
    const int modulationOfFamily[] = {5, 2, 3, 4};
    // Each family runs from its start up to the next start, so the fifth entry, 29, only closes
    // the 32APSK family (24..28).
    const int familyStart[] = {1, 12, 18, 24, 29};
    for (int f = 0; f < 4; ++f)
        for (int m = familyStart[f]; m < familyStart[f + 1]; ++m) {
            EXPECT_EQ(dvbs2Modcod(modulationOfFamily[f], modcodFecCode(m)), m);
            // A noMatch of -99 makes a missing rule row fail here instead of agreeing with the
            // table by chance.
            EXPECT_FLOAT_EQ(requiredEsNo(modulationOfFamily[f], modcodFecCode(m), 2, 0, 0, -99.0f),
                            modcodRequiredEsNo(m))
                << m;
        }
    // The table also has values outside 1..28: 0 gives the DVB-S QPSK 1/2 value 2.69, 29 gives
    // -10, 32 gives -40, and 33, past the end, gives 0.
    EXPECT_FLOAT_EQ(modcodRequiredEsNo(0), 2.69f);
    EXPECT_FLOAT_EQ(modcodRequiredEsNo(1), -2.35f);
    EXPECT_FLOAT_EQ(modcodRequiredEsNo(28), 16.05f);
    EXPECT_FLOAT_EQ(modcodRequiredEsNo(29), -10.0f);
    EXPECT_FLOAT_EQ(modcodRequiredEsNo(32), -40.0f);
    EXPECT_FLOAT_EQ(modcodRequiredEsNo(33), 0.0f);
}

TEST(CodeTables, BandPresetsAndCapabilityBits) {
    const auto& bands = bandPresets();
    // EXPECT_STREQ compares whole strings, so the trailing and inner blanks of the names are part
    // of what is pinned.
    EXPECT_STREQ(bands[0].name, "Custom ");
    EXPECT_STREQ(bands[4].name, "Ku circular ");
    EXPECT_STREQ(bands[6].name, "C        3.0 - 4.2  GHz");
    EXPECT_STREQ(bands[14].name, "X ext  7.25-8.45 GHz");
    // Row 5 has its 5150 MHz oscillator above the 3400..4200 band, with Lo1 equal to Lo2 and the
    // switch frequency at the band top.
    const BandPreset& c = bands[5];
    EXPECT_EQ((std::array{c.FminMhz, c.FmaxMhz, c.FswapMhz, c.Lo1Mhz, c.Lo2Mhz}),
              (std::array{3400, 4200, 4200, 5150, 5150}));
    const BandPreset& inverto = bands[12];
    EXPECT_EQ((std::array{inverto.FminMhz, inverto.FmaxMhz, inverto.FswapMhz, inverto.Lo1Mhz, inverto.Lo2Mhz}),
              (std::array{19700, 20250, 20250, 21200, 21200}));

    // 23 single bits 0..23 in rising order; bit 15 has no name.
    int32_t previous = 0;
    for (const CapabilityBit& cap : capabilityBits()) {
        EXPECT_GT(cap.value, previous) << cap.name;
        // v & (v - 1) clears the lowest set bit, so it is 0 only for a power of two; zero itself
        // is ruled out because each value must exceed the previous one, which starts at 0.
        EXPECT_EQ(cap.value & (cap.value - 1), 0) << cap.name;
        EXPECT_NE(cap.value, 32768) << cap.name;
        previous = cap.value;
    }
    EXPECT_EQ(previous, 1 << 23);
    // The named constants must equal the values found at rows 11 and 17 of the list.
    EXPECT_STREQ(capabilityBits()[11].name, "MISSEL");
    EXPECT_EQ(capabilityBits()[11].value, kCapMisSel);
    EXPECT_STREQ(capabilityBits()[17].name, "PLSSEL");
    EXPECT_EQ(capabilityBits()[17].value, kCapPlsSel);
}
