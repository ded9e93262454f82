/*
 * Builds the five hex text fields and the status texts of DiSEqC messages. Positioner buttons,
 * committed and uncommitted switch items, and long east/west moves each become a DiseqcMessage
 * through message(), which converts the fixed framing, address and command literals and takes the
 * two data fields and the description. parseDiseqcFields turns edited field texts back into bytes
 * and refuses the whole set at the first bad field. hexByte formats every computed data byte.
 */
#include "dish/Diseqc.h"

#include <algorithm>

namespace {

DiseqcMessage message(const char* framing, const char* address, const char* command, const QString& data1,
                      const QString& data2, const QString& text) {
    return DiseqcMessage{{QString::fromLatin1(framing), QString::fromLatin1(address), QString::fromLatin1(command),
                          data1, data2},
                         text};
}

// Drive data byte for s steps: 256 - s.
QString driveSteps(int steps) { return hexByte(256 - steps); }

}  // namespace

QString hexByte(int value) {
    // Masks to the low eight bits first, so values wrap: 231 gives "E7", 256 gives "00" and -1
    // gives "FF". The result is always two zero-padded, upper-case digits.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QChar('0')).toUpper();
}

// Bytes start at zero, so blank or whitespace-only fields stay 0. At the first bad field it
// returns with error set; earlier bytes are already filled, but the non-empty error marks the
// whole result as refused.
DiseqcBytes parseDiseqcFields(const std::array<QString, 5>& fields) {
    DiseqcBytes r;
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString t = fields[i].trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        const uint value = t.toUInt(&ok, 16);
        // toUInt also takes a "0x" prefix; the fields hold bare hex digits only.
        const bool digitsOnly = t.size() <= 2 && std::all_of(t.begin(), t.end(), [](QChar c) {
            return c.isDigit() || (c.toUpper() >= QChar('A') && c.toUpper() <= QChar('F'));
        });
        // A single digit such as "7" passes as 07. "1G" fails the digit check, and "0x1" fails the
        // length check even though toUInt accepts it. The error names the field 1-based with its
        // untrimmed text.
        if (!ok || !digitsOnly || value > 0xFF) {
            r.error = QStringLiteral("DiSEqC byte %1 \"%2\" is not a hexadecimal value 00..FF. Nothing was sent.")
                          .arg(i + 1)
                          .arg(fields[i]);
            return r;
        }
        r.bytes[i] = uint8_t(value);
    }
    return r;
}

QString diseqcSendStatus(const QString& text, const std::array<QString, 5>& fields, bool sent) {
    // Only the first four fields follow the arrow; a failed send shows just the description.
    if (!sent) return QStringLiteral(" ") + text + QStringLiteral(" ---> Error ! ");
    return QStringLiteral(" ") + text + QStringLiteral(" ---> ") + fields[0] + QStringLiteral(" ") + fields[1] +
           QStringLiteral(" ") + fields[2] + QStringLiteral(" ") + fields[3];
}

// slot appears twice: in decimal in the description, and as hexByte(slot) in data 1, which wraps
// values above 255. Every other button falls through the switch to the drive branch.
DiseqcMessage positionerMessage(PositionerButton button, int slot) {
    const QString n = QString::number(slot);
    const QString none = QStringLiteral("00");
    switch (button) {
    case PositionerButton::GoToPosition:
        return message("E0", "31", "6B", hexByte(slot), none, QStringLiteral(" Transition in position ") + n);
    case PositionerButton::StorePosition:
        return message("E0", "31", "6A", hexByte(slot), none, n + QStringLiteral(" position is preserved "));
    case PositionerButton::Stop:
        return message("E0", "31", "60", none, none, QStringLiteral(" Stop  motor "));
    default:
        break;
    }
    // Drive east (68) or west (69) by 25, 5 or 1 steps.
    const bool east = button == PositionerButton::East25 || button == PositionerButton::East5 ||
                      button == PositionerButton::East1;
    // Only the 25- and 5-step buttons are matched; every other drive button gets 1 step. East25
    // sends "E7" (256 - 25), East1 sends "FF" with the singular "step".
    const int steps = (button == PositionerButton::East25 || button == PositionerButton::West25) ? 25
                      : (button == PositionerButton::East5 || button == PositionerButton::West5) ? 5
                                                                                                 : 1;
    return message("E0", "31", east ? "68" : "69", driveSteps(steps), none,
                   QStringLiteral(" Tumbling on ") + (east ? QStringLiteral("east") : QStringLiteral("west")) +
                       QStringLiteral(" on ") + QString::number(steps) +
                       (steps == 1 ? QStringLiteral(" step ") : QStringLiteral(" steps ")));
}

// True for every enumerator except GoToPosition, StorePosition and Stop, that is, for the six east
// and west buttons.
bool isDriveButton(PositionerButton button) {
    return button != PositionerButton::GoToPosition && button != PositionerButton::StorePosition &&
           button != PositionerButton::Stop;
}

std::optional<DiseqcMessage> committedSwitchMessage(int item) {
    // Port group 0 data: F0 + 4 x (port - 1); the polarization and band bits stay 0. The port letters
    // are Cyrillic А (U+0410) and В (U+0412), except the Latin B after the slash of port 2.
    static const char* const kData[] = {"F0", "F4", "F8", "FC"};
    static const QString kTexts[] = {
        QStringLiteral("\u0410/\u0410  (1 port)  DiSEqC 1.0 "),
        QStringLiteral("\u0410/B  (2 port)  DiSEqC 1.0 "),
        QStringLiteral("\u0412/\u0410  (3 port)  DiSEqC 1.0 "),
        QStringLiteral("\u0412/\u0412  (4 port)  DiSEqC 1.0 "),
    };
    // Item 0 and items above 4 give no message. Item 3 gives data "F8"; data 2 stays empty, and
    // keepsLastField stops it from overwriting the fifth field.
    if (item < 1 || item > 4) return std::nullopt;
    DiseqcMessage m = message("E0", "10", "38", QString::fromLatin1(kData[item - 1]), QString(), kTexts[item - 1]);
    m.keepsLastField = true;
    return m;
}

std::optional<DiseqcMessage> uncommittedSwitchMessage(int item) {
    if (item < 1 || item > 16) return std::nullopt;
    // Item 11 becomes "F" + "A" = "FA", and item 16 becomes "FF". As with the committed switch,
    // the fifth field is empty and kept.
    DiseqcMessage m = message("E0", "10", "39", QStringLiteral("F") + QString::number(item - 1, 16).toUpper(), QString(),
                              QString::number(item) + QStringLiteral(" port  DiSEqC 1.1 "));
    m.keepsLastField = true;
    return m;
}

// A selection that yields no message is simply left out. The status line still joins both item
// texts, in the same order as the sends.
SwitchCascade switchCascade(bool committedFirst, const QString& polarizationItemText, int committedItem,
                            const QString& committedItemText, int uncommittedItem, const QString& uncommittedItemText) {
    SwitchCascade c;
    const std::optional<DiseqcMessage> committed = committedSwitchMessage(committedItem);
    const std::optional<DiseqcMessage> uncommitted = uncommittedSwitchMessage(uncommittedItem);
    const QString part10 = QStringLiteral("    DiSEqC 1.0 ") + committedItemText;
    const QString part11 = QStringLiteral("    DiSEqC 1.1 - ") + uncommittedItemText;
    if (committedFirst) {
        if (committed) c.messages.push_back(*committed);
        if (uncommitted) c.messages.push_back(*uncommitted);
        c.statusLine = QStringLiteral("Switch on ") + polarizationItemText + part10 + part11;
    } else {
        if (uncommitted) c.messages.push_back(*uncommitted);
        if (committed) c.messages.push_back(*committed);
        c.statusLine = QStringLiteral("Switch on ") + polarizationItemText + part11 + part10;
    }
    return c;
}

std::vector<DiseqcMessage> driveStepsMessages(bool east, int steps, const QString& text) {
    std::vector<DiseqcMessage> out;
    // Splits steps into chunks of at most kMaxStepsPerDrive: 300 steps gives 127, 127 and 46, i.e.
    // data "81", "81" and "D2". Zero or negative steps leave the vector empty.
    for (int left = steps; left > 0; left -= kMaxStepsPerDrive)
        out.push_back(message("E0", "31", east ? "68" : "69", driveSteps(std::min(left, kMaxStepsPerDrive)),
                              QStringLiteral("00"), text));
    return out;
}
