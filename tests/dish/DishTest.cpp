/*
 * Checks the DiSEqC and USALS builders directly, with no tuner or host: positioner buttons,
 * committed and uncommitted switch ports and their cascade, hex field parsing with the send status
 * lines, and USALS satellite codes, angles and the horizon limit. Each test compares a message's
 * five hex text fields, its raw bytes where kept, and the display text the window shows for it.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include "dish/Diseqc.h"
#include "dish/Usals.h"

namespace {

// Gives the five hex fields as one space-separated string, so a whole message can be compared
// against a single literal such as "E0 31 6B 1B 00".
QString joined(const DiseqcMessage& m) {
    return m.fields[0] + ' ' + m.fields[1] + ' ' + m.fields[2] + ' ' + m.fields[3] + ' ' + m.fields[4];
}

TEST(DiseqcPositioner, BytesAndTextsOfEveryButton) {
    struct Case {
        PositionerButton button;
        const char* bytes;
        const char* text;
        bool drive;
    };
    // Drive counts go into the fourth byte as 256 minus the steps: 25 steps gives 231 = E7 and 1
    // step gives FF. This matches how positionAfter in the session tests turns a drive back into
    // steps.
    const Case cases[] = {
        {PositionerButton::GoToPosition, "E0 31 6B 1B 00", " Transition in position 27", false},
        {PositionerButton::StorePosition, "E0 31 6A 1B 00", "27 position is preserved ", false},
        {PositionerButton::Stop, "E0 31 60 00 00", " Stop  motor ", false},
        {PositionerButton::East25, "E0 31 68 E7 00", " Tumbling on east on 25 steps ", true},
        {PositionerButton::East5, "E0 31 68 FB 00", " Tumbling on east on 5 steps ", true},
        {PositionerButton::East1, "E0 31 68 FF 00", " Tumbling on east on 1 step ", true},
        {PositionerButton::West25, "E0 31 69 E7 00", " Tumbling on west on 25 steps ", true},
        {PositionerButton::West5, "E0 31 69 FB 00", " Tumbling on west on 5 steps ", true},
        {PositionerButton::West1, "E0 31 69 FF 00", " Tumbling on west on 1 step ", true},
    };
    for (const Case& c : cases) {
        // Slot 27 is passed to every button; only go-to and store put it in the fourth field, as
        // 1B. The drive and stop buttons ignore it.
        const DiseqcMessage m = positionerMessage(c.button, 27);
        EXPECT_EQ(joined(m), QString::fromLatin1(c.bytes));
        EXPECT_EQ(m.text, QString::fromLatin1(c.text));
        EXPECT_FALSE(m.keepsLastField);
        EXPECT_EQ(isDriveButton(c.button), c.drive) << c.text;
    }
    // The slot is written as two upper-case hex digits at both ends of the byte range, with a
    // leading zero for 0.
    EXPECT_EQ(positionerMessage(PositionerButton::GoToPosition, 255).fields[3], QStringLiteral("FF"));
    EXPECT_EQ(positionerMessage(PositionerButton::GoToPosition, 0).fields[3], QStringLiteral("00"));
}

TEST(DiseqcSwitches, CommittedPortsWithTheirCyrillicTexts) {
    // Item 0 and item 5 give no message, so only items 1 to 4 are ports.
    EXPECT_FALSE(committedSwitchMessage(0).has_value());
    const char* data[] = {"F0", "F4", "F8", "FC"};
    // А = U+0410, В = U+0412; port 2 has a Latin B after the slash.
    const QString texts[] = {
        QString::fromUtf8("\xD0\x90/\xD0\x90  (1 port)  DiSEqC 1.0 "),
        QString::fromUtf8("\xD0\x90/B  (2 port)  DiSEqC 1.0 "),
        QString::fromUtf8("\xD0\x92/\xD0\x90  (3 port)  DiSEqC 1.0 "),
        QString::fromUtf8("\xD0\x92/\xD0\x92  (4 port)  DiSEqC 1.0 "),
    };
    for (int item = 1; item <= 4; ++item) {
        const std::optional<DiseqcMessage> m = committedSwitchMessage(item);
        ASSERT_TRUE(m.has_value());
        // Only four fields are compared; keepsLastField is true for these, unlike the positioner
        // messages.
        EXPECT_EQ(m->fields[0] + ' ' + m->fields[1] + ' ' + m->fields[2] + ' ' + m->fields[3],
                  QStringLiteral("E0 10 38 ") + data[item - 1]);
        EXPECT_TRUE(m->keepsLastField);
        EXPECT_EQ(m->text, texts[item - 1]);
    }
    // Checks that the texts really begin with the Cyrillic letters, so a Latin A or B in their
    // place would fail here.
    EXPECT_EQ(texts[0].at(0).unicode(), 0x0410);
    EXPECT_EQ(texts[2].at(0).unicode(), 0x0412);
    EXPECT_FALSE(committedSwitchMessage(5).has_value());
}

TEST(DiseqcSwitches, UncommittedPortsF0ToFF) {
    EXPECT_FALSE(uncommittedSwitchMessage(0).has_value());
    EXPECT_FALSE(uncommittedSwitchMessage(17).has_value());
    for (int item = 1; item <= 16; ++item) {
        const std::optional<DiseqcMessage> m = uncommittedSwitchMessage(item);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->fields[2], QStringLiteral("39"));
        // Item n goes to the fourth field as F followed by the hex digit of n - 1: item 1 gives
        // F0, item 11 gives FA and item 16 gives FF.
        EXPECT_EQ(m->fields[3], QStringLiteral("F") + QString::number(item - 1, 16).toUpper());
        EXPECT_EQ(m->text, QString::number(item) + QStringLiteral(" port  DiSEqC 1.1 "));
    }
    EXPECT_EQ(uncommittedSwitchMessage(16)->fields[3], QStringLiteral("FF"));
}

TEST(DiseqcSwitches, CascadeOrderAndStatusLine) {
    const QString pol = QStringLiteral("V/R 13V"), c10 = QStringLiteral("2 - A/B"), c11 = QStringLiteral("5   port");
    // With true, the committed (38) message is sent first, and the status line lists the switches
    // in the same order. Both fourth fields are F4: committed port 2 maps to F4 by the table
    // above, and uncommitted port 5 maps to F0 + 4.
    const SwitchCascade a = switchCascade(true, pol, 2, c10, 5, c11);
    ASSERT_EQ(a.messages.size(), 2u);
    EXPECT_EQ(a.messages[0].fields[3], QStringLiteral("F4"));
    EXPECT_EQ(a.messages[1].fields[3], QStringLiteral("F4"));
    EXPECT_EQ(a.messages[0].fields[2], QStringLiteral("38"));
    EXPECT_EQ(a.messages[1].fields[2], QStringLiteral("39"));
    EXPECT_EQ(a.statusLine, QStringLiteral("Switch on V/R 13V    DiSEqC 1.0 2 - A/B    DiSEqC 1.1 - 5   port"));

    // With false, the order is reversed in both the messages and the status line.
    const SwitchCascade b = switchCascade(false, pol, 2, c10, 5, c11);
    ASSERT_EQ(b.messages.size(), 2u);
    EXPECT_EQ(b.messages[0].fields[2], QStringLiteral("39"));
    EXPECT_EQ(b.messages[1].fields[2], QStringLiteral("38"));
    EXPECT_EQ(b.statusLine, QStringLiteral("Switch on V/R 13V    DiSEqC 1.1 - 5   port    DiSEqC 1.0 2 - A/B"));

    // Both switches at "0 - No": no message, only the status line.
    const SwitchCascade none = switchCascade(false, QStringLiteral("H/L 18V"), 0, "0 - No", 0, "0 - No");
    // Port 0 on both switches leaves out every message but still builds the status line, using the
    // given texts as they are.
    EXPECT_TRUE(none.messages.empty());
    EXPECT_EQ(none.statusLine, QStringLiteral("Switch on H/L 18V    DiSEqC 1.1 - 0 - No    DiSEqC 1.0 0 - No"));
}

TEST(DiseqcFields, HexBytesEmptyIsZeroAnythingElseIsRefused) {
    // An empty field counts as 00, and lower-case hex is accepted ("0f" gives 0x0F).
    const DiseqcBytes ok = parseDiseqcFields({"E0", "31", "60", "", "0f"});
    EXPECT_TRUE(ok.error.isEmpty());
    EXPECT_EQ(ok.bytes, (std::array<uint8_t, 5>{0xE0, 0x31, 0x60, 0x00, 0x0F}));
    // Each bad entry sits in the third field. The error must quote the entry as typed and name it
    // "byte 3", counting from 1.
    for (const char* bad : {"G1", "0x", "-1", "1FF", "+1", "1 2"}) {
        const DiseqcBytes r = parseDiseqcFields({"E0", "31", QString::fromLatin1(bad), "00", "00"});
        EXPECT_FALSE(r.error.isEmpty()) << bad;
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(bad))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("byte 3"))) << r.error.toStdString();
    }
    // On success the status shows only the first four fields, so the fifth (77) never appears.
    EXPECT_EQ(diseqcSendStatus(" Stop  motor ", {"E0", "31", "60", "00", "77"}, true),
              QStringLiteral("  Stop  motor  ---> E0 31 60 00"));
    // On failure the bytes are replaced by the error text.
    EXPECT_EQ(diseqcSendStatus(" Stop  motor ", {"E0", "31", "60", "00", "77"}, false),
              QStringLiteral("  Stop  motor  ---> Error ! "));
}

TEST(Usals, SatelliteCodeAndSiteParsing) {
    EXPECT_EQ(usalsSatellitePosition(QStringLiteral("0049")), 49);
    EXPECT_EQ(usalsSatellitePosition(QStringLiteral("1800")), 1800);
    // Codes above 1800 wrap to the west by subtracting 3600: 1801 gives -1799 and 3550 gives -50.
    EXPECT_EQ(usalsSatellitePosition(QStringLiteral("1801")), -1799);  // 179.9 W
    EXPECT_EQ(usalsSatellitePosition(QStringLiteral("3550")), -50);
    // Text that does not parse gives position 0, not an error.
    EXPECT_EQ(usalsSatellitePosition(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(usalsSiteDegrees(QStringLiteral("50.5")), 50.5);
    // A decimal comma is not accepted and gives 0.0, while surrounding spaces are trimmed.
    EXPECT_DOUBLE_EQ(usalsSiteDegrees(QStringLiteral("50,5")), 0.0);
    EXPECT_DOUBLE_EQ(usalsSiteDegrees(QStringLiteral(" -3.25 ")), -3.25);
}

TEST(Usals, AngleBytesAndTexts) {
    struct Case {
        int32_t position;
        double lat, lon;
        const char* fields;
        const char* positionText;
        int degrees, hundredths;
    };
    const Case cases[] = {
        // 4.9 E from 50.5 N 30.5 E: 28.21 degrees west of south, D nibble.
        {49, 50.5, 30.5, "E0 31 6E D1 C3", " 28°21W", 28, 21},
        // The satellite on the site's meridian: zero angle.
        {305, 50.5, 30.5, "E0 31 6E E0 00", "  0°00E", 0, 0},
        // 179.9 W from 10 N 175 W.
        {-1799, 10, -175, "E0 31 6E D0 5C", "  5°76W", 5, 76},
        // 19.2 E from 50.5 N 30.5 E.
        {130, 50.5, 30.5, "E0 31 6E D1 35", " 19°32W", 19, 32},
        // Hundredths that round to 100 carry into the degrees: -15.9997 is 16°00 W.
        {130, 50.5, 27.48, "E0 31 6E D1 00", " 16°00W", 16, 0},
        {296, 50.5, 30.5, "E0 31 6E D0 10", "  1°00W", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positionText);
        // Each case must be visible; the fields, position text and degree/hundredth split are
        // checked together.
        const UsalsResult r = computeUsals(c.position, c.lat, c.lon);
        ASSERT_TRUE(r.visible);
        QString fields = r.fields[0];
        for (int i = 1; i < 5; ++i) fields += ' ' + r.fields[i];
        EXPECT_EQ(fields, QString::fromLatin1(c.fields));
        EXPECT_EQ(r.positionText, QString::fromUtf8(c.positionText));
        EXPECT_EQ(r.degrees, c.degrees);
        EXPECT_EQ(r.hundredths, c.hundredths);
        // The raw fourth byte must equal the parsed fourth text field, so what is sent and what is
        // shown cannot drift apart.
        EXPECT_EQ(r.bytes[3], uint8_t(r.fields[3].toUInt(nullptr, 16)));
    }
    // The angle status shows a westward angle as negative, with the hundredths after the point.
    EXPECT_EQ(computeUsals(49, 50.5, 30.5).angleStatus, QStringLiteral("Corner of tumbling of motor -28.21°"));
    EXPECT_EQ(usalsSendStatus(true, QStringLiteral(" 28°21W")), QStringLiteral(" Tumbling of motor in position  28°21W"));
    EXPECT_EQ(usalsSendStatus(false, QStringLiteral(" 28°21W")), QStringLiteral(" Not tumbling in position  28°21W"));
}

TEST(Usals, BelowTheHorizonNothingIsSent) {
    // 179.9 W seen from Kyiv is on the far side of the earth.
    EXPECT_FALSE(computeUsals(-1799, 50.5, 30.5).visible);
    // On the equator the arc ends a little past 81 degrees of longitude difference.
    EXPECT_TRUE(computeUsals(810, 0.0, 0.0).visible);
    // 81.0 degrees of longitude difference is still above the horizon from the equator, but 82.0
    // is not.
    EXPECT_FALSE(computeUsals(820, 0.0, 0.0).visible);
    EXPECT_EQ(usalsBelowHorizonStatus(), QStringLiteral(" Satellite under horizon! Adjustment impossible "));
}

}  // namespace
