/*
 * Tests text helpers used at startup: cutting text between two markers, naming orbital positions
 * given in tenths of a degree, building date and frequency tags, picking devices out of a device
 * log, and showing a capability mask as a 24-bit string and a table of lines. Every test checks
 * exact strings, mostly from tables of cases.
 */
#include <gtest/gtest.h>

#include "config/StartupText.h"
#include "StreamReaderCaps.h"

// The text after the first start marker is cut at the first stop marker after it. For "Dev" in
// "Device 1", "ice 1" remains and is cut at "ce", giving "i". A missing start means the cut begins
// at the start of the text, and a missing stop means nothing is cut off the end.
TEST(StartupText, TextBetween) {
    struct Case {
        const char *start, *text, *stop, *expected;
    } cases[] = {
        {"Dev", "Device 1", "ce", "i"},
        {"Dev", "  Name: Device", "ce", "i"},
        {"Dev", "Status: ready", "ce", "Status: ready"},    // no start: from the beginning
        {"Name:", "  Name: TBS 5927", "", " TBS 5927"},     // no stop: nothing cut
        {"Name:", "  Name: TBS 5927", "#", " TBS 5927"},
        {"a", "xaybaz", "b", "y"},                          // first start, first stop after it
        {"b", "abcb", "b", "c"},
        {"", "abc", "c", "ab"},
        {"x", "abc", "b", "a"},
        {"abc", "abc", "c", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetween(c.start, c.text, c.stop), c.expected) << c.start << "|" << c.text << "|" << c.stop;
}

// Positions are tenths of a degree: 1801 lies west at 3600 - 1801 = 1799, so it is named 179°9W,
// and 3605 wraps to 5, named 0°5E.
TEST(StartupText, SatelliteFolderNames) {
    struct Case {
        int32_t position;
        const char* utf8;
    } cases[] = {
        {0, "0°0E"},     {130, "13°0E"},  {1800, "180°0E"}, {1801, "179°9W"},
        {3550, "5°0W"},  {3600, "0°0W"},  {-5, "0°5W"},     {3605, "0°5E"},
    };
    for (const Case& c : cases) EXPECT_EQ(satFolderName(c.position), QString::fromUtf8(c.utf8)) << c.position;
}

// One rule for every text of a position: east up to 180°0E inclusive, west beyond, and a position
// outside 0..3600 brought into the circle first instead of printing negative degrees.
TEST(PositionText, EastUpTo180WestBeyondAndOutOfRangeWrapped) {
    struct Case {
        int32_t position;
        const char* text;
        bool west;
    } cases[] = {
        {0, "0°0E", false},      {48, "4°8E", false},      {130, "13°0E", false},   {1800, "180°0E", false},
        {1801, "179°9W", true},  {3300, "30°0W", true},    {3599, "0°1W", true},    {3600, "0°0W", true},
        {-5, "0°5W", true},      {-1800, "180°0E", false}, {3605, "0°5E", false},   {7330, "13°0E", false},
        {-3470, "13°0E", false}, {5399, "179°9E", false},  {5401, "179°9W", true},
    };
    // Out-of-range positions are wrapped by whole turns of 3600: 7330 - 7200 = 130 gives 13°0E,
    // -3470 + 3600 = 130 gives the same, and 5401 - 3600 = 1801 gives 179°9W.
    for (const Case& c : cases) {
        EXPECT_EQ(orbitalPositionText(c.position), QString::fromUtf8(c.text)) << c.position;
        EXPECT_EQ(isWestPosition(c.position), c.west) << c.position;
    }
}

TEST(PositionText, TitlesPadShortTextsWithLeadingBlanks) {
    struct Case {
        int32_t position;
        const char* expected;
    } cases[] = {
        {0, "    0°0E "},   {49, "    4°9E "},  {130, "  13°0E "}, {1000, "100°0E "},  {1800, "180°0E "},
        {1801, "179°9W "},  {2600, "  100°0W "}, {3550, "    5°0W "}, {-5, "    0°5W "}, {3730, "  13°0E "},
    };
    // Each title ends in one blank. Leading blanks depend on the text: four before 0°0E, two
    // before 13°0E and none before 100°0E.
    for (const Case& c : cases) EXPECT_EQ(titlePositionText(c.position), QString::fromUtf8(c.expected)) << c.position;
}

TEST(StartupText, DateAndFrequencyTags) {
    EXPECT_EQ(dateTagYymmdd(QDate(2026, 3, 7)), "260307");
    EXPECT_EQ(satDateTag(130, QDate(2026, 12, 12)), QString::fromUtf8("13°0E_261212"));
    // The kHz value is rounded to MHz, half up (11034499 gives 11034, 11034500 gives 11035). The
    // second argument selects H for 0 and V for 1. INT_MAX gives 2147484 without overflow.
    EXPECT_EQ(freqTag(11034000, 0), "11034_H");
    EXPECT_EQ(freqTag(11034499, 1), "11034_V");
    EXPECT_EQ(freqTag(11034500, 1), "11035_V");
    EXPECT_EQ(freqTag(2147483647, 0), "2147484_H");
}

TEST(StartupText, DeviceLogGroupsAreReadBackwardsFromTheEnd) {
    const QStringList log = {"Device 0", "  Name: Sim DVB-S2 A", "  Bus: simulated", "  Status: ready",
                             "Device 3", "  Name: Sim DVB-S2 B", "  Bus: simulated", "  Status: ready"};
    const DeviceLogResult r = parseDeviceLog(log, " ver.2.0.1.0 ", 7, "old");
    ASSERT_TRUE(r.found);
    // Groups of four lines are taken from the end, so device 3 is listed first. The group nearest
    // the start of the log sets DeviceIndex and DeviceName.
    ASSERT_EQ(r.devices.size(), 2u);
    EXPECT_EQ(r.devices[0], std::make_pair(3, QString(" Sim DVB-S2 B")));
    EXPECT_EQ(r.devices[1], std::make_pair(0, QString(" Sim DVB-S2 A")));
    EXPECT_EQ(r.DeviceIndex, 0);  // the group nearest the start of the log
    EXPECT_EQ(r.DeviceName, " Sim DVB-S2 A");
    // The rows are a six-blank row, the eight log lines, then the version line.
    ASSERT_EQ(r.rows.size(), 10);
    EXPECT_EQ(r.rows[0], "      ");
    EXPECT_EQ(r.rows[1], "Device 0");
    EXPECT_EQ(r.rows[8], "  Status: ready");
    EXPECT_EQ(r.rows[9], "                StreamReader  ver. ver.2.0.1.0 ");
}

TEST(StartupText, DeviceLogParsingStopsAtTheFirstGroupWithoutDevice) {
    // A leading line before whole groups does not matter: the groups are counted from the end.
    DeviceLogResult r = parseDeviceLog({"Init", "Device 2", "Name:X", "a", "b"}, "v");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.DeviceIndex, 2);
    EXPECT_EQ(r.DeviceName, "X");

    // Lines after the last group shift the grouping: nothing is found.
    r = parseDeviceLog({"Device 2", "Name:X", "a", "b", "trailer"}, "v", 5, "kept");
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.DeviceIndex, 5);
    EXPECT_EQ(r.DeviceName, "kept");

    // A number that does not parse gives device 0; "ice" alone is no device line.
    r = parseDeviceLog({"ice cream", "Name:Y", "a", "b", "Device#4", "Name:Z", "a", "b"}, "v");
    // From the end, "Device#4" gives device 0 named Z. The "ice cream" group has no device line,
    // so the scan stops there with one entry.
    ASSERT_EQ(r.devices.size(), 1u);
    EXPECT_EQ(r.devices[0], std::make_pair(0, QString("Z")));

    // A short log keeps the six blank rows and puts the version right after the last line.
    r = parseDeviceLog({"Error"}, "v");
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.rows, QStringList({"      ", "Error", "                StreamReader  ver.v", "      ", "      ",
                                   "      "}));
}

TEST(StartupText, CapabilityBitStringAndTableFor2057) {
    // 2057 = 2048 + 8 + 1, so bits 11, 3 and 0 are set. The string lists the 24 low bits with the
    // most significant bit first, and -1 shows as 24 ones.
    EXPECT_EQ(capabilityBitString(2057), "000000000000100000001001");
    EXPECT_EQ(capabilityBitString(0), QString(24, '0'));
    EXPECT_EQ(capabilityBitString(-1), QString(24, '1'));
    const QStringList expected = {
        " Table of Capability 000000000000100000001001",
        "BITFLT",         "   RC",          "   GETMAC",      "SIGNALEX",       "   SIMPLETB",
        "   DISEQC10",    "   DISEQC1X",    "   DISEQC2X",    "   RFSCAN",      "   BLSCAN",
        "   IQSCAN",      "MISSEL",         "   EEPROM",      "   SIGINFO",     "   SIGINFO2",
        "   RFSCAN2",     "   BLSCAN2",     "        PLSSEL", "   IQSCAN2",     "   BBFRAME",
        "        MODSEL", "        MODINV", "   AIRSCAN",
    };
    // The header shows the second argument's bits. Line i names bit i-1. A set bit has no indent,
    // an unset bit has three blanks, and PLSSEL, MODSEL and MODINV have eight blanks when unset.
    EXPECT_EQ(capabilityTableLines(2057, 2057), expected);
    const QStringList all = capabilityTableLines(0xFFFFFF, 0);
    EXPECT_EQ(all[0], " Table of Capability " + QString(24, '0'));
    EXPECT_EQ(all[12], "MISSEL");
    EXPECT_EQ(all[18], "PLSSEL");
    EXPECT_EQ(all[23], "AIRSCAN");
    EXPECT_EQ(all.size(), 24);
}

TEST(StartupText, ApproximatedSearchesAreListedBelowTheTable) {
    const QStringList lines = capabilityTableLines(kCapRfScan | kCapBlScan | kCapRfScanApprox | kCapBlScanApprox, 0);
    // The approximation flags add lines below the 24 table lines, one for each flag and even
    // without the base bit, and they never appear in the bit string.
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[9], "RFSCAN");
    EXPECT_EQ(lines[24], "RFSCAN  (approximation)");
    EXPECT_EQ(lines[25], "BLSCAN  (approximation)");
    EXPECT_EQ(capabilityTableLines(kCapBlScanApprox, 0).back(), "BLSCAN  (approximation)");
    EXPECT_EQ(capabilityBitString(kCapRfScanApprox | kCapBlScanApprox), QString(24, '0'));
}

TEST(StartupText, RelativeMetersAreListedBelowTheTable) {
    const QStringList lines = capabilityTableLines(kCapSignalEx | kCapRelativeMeters, 0);
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[24], "SIGNAL  (relative)");
    EXPECT_EQ(capabilityTableLines(kCapSignalEx, 0).size(), 24);
    EXPECT_EQ(capabilityBitString(kCapRelativeMeters), QString(24, '0'));
}
