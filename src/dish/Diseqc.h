// DiSEqC messages (EUTELSAT DiSEqC bus): the five hex fields of the main window, the positioner
// buttons, the committed (1.0) and uncommitted (1.1) switch commands and their cascade order.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The texts of the five two-digit fields Edit4, Edit5, Edit8, Edit15, Edit16 (framing, address,
// command, data 1, data 2) and the description shown in the status line.
struct DiseqcMessage {
    std::array<QString, 5> fields;
    QString text;                // DiseqcCmdText
    bool keepsLastField = false; // the switch commands leave Edit16 as it is (only 4 bytes go out)
};

// The fields as bytes. An empty field is 0; a field that is not a hexadecimal byte refuses the whole
// message with `error` naming the field, so nothing half-converted is sent.
struct DiseqcBytes {
    std::array<uint8_t, 5> bytes{};
    QString error;  // empty when all five fields are valid
};
DiseqcBytes parseDiseqcFields(const std::array<QString, 5>& fields);

// Status line after a send: " <text> ---> E0 31 60 00" (the fifth field is not shown) or
// " <text> ---> Error ! ".
QString diseqcSendStatus(const QString& text, const std::array<QString, 5>& fields, bool sent);

// Two upper-case hex digits.
QString hexByte(int value);

enum class PositionerButton {
    GoToPosition,   // Button4 "Position  N"
    StorePosition,  // Button1 "Memory"
    Stop,           // Button8 "STOP"
    East25, East5, East1,  // Button11, Button6, Button35
    West25, West5, West1,  // Button10, Button9, Button40
};
// The message of a positioner button; `slot` is SpinEdit1 (0..255).
DiseqcMessage positionerMessage(PositionerButton button, int slot);
// Whether the button drives the motor (the window repaints and waits 100 ms first).
bool isDriveButton(PositionerButton button);

// DiSEqC 1.0 (committed, ComboBox2 items 1..4: A/A .. B/B) and 1.1 (uncommitted, ComboBox3 items
// 1..16: port 1..16). Item 0 ("0 - No") sends nothing.
std::optional<DiseqcMessage> committedSwitchMessage(int item);
std::optional<DiseqcMessage> uncommittedSwitchMessage(int item);

// The switch messages in cascade order and the status line that replaces their own. With
// `committedFirst` (RadioButton1 "1.0 ---> 1.1 ---> LNB") the 1.0 switch is set first.
struct SwitchCascade {
    std::vector<DiseqcMessage> messages;
    QString statusLine;
};
SwitchCascade switchCascade(bool committedFirst, const QString& polarizationItemText, int committedItem,
                            const QString& committedItemText, int uncommittedItem, const QString& uncommittedItemText);

// Drive east (68) or west (69) by `steps` motor steps with the description `text`. The data byte is
// 256 - steps, which is a step count only from 80 to FF (below it counts seconds): a larger move goes
// out as several messages of at most 127 steps. No message for 0 steps.
constexpr int kMaxStepsPerDrive = 127;
std::vector<DiseqcMessage> driveStepsMessages(bool east, int steps, const QString& text);
