// Main window: DiSEqC message bytes, switches, positioner, USALS, fine tune and beam pattern.
#include "ui/FormBuild.h"
#include "ui/TForm1.h"

using namespace ui;

void TForm1::buildDish() {
    // Every x in this column is X plus an offset, so the whole DiSEqC and positioner block moves
    // by changing X alone.
    constexpr int X = 1082;  // left edge of this column
    const QString hexHint = QStringLiteral("Значение для вывода (hex)");
    // Each entry pairs the member pointer to fill with its object name and start text, so one loop
    // creates all five byte fields.
    struct ByteEdit {
        Edit** edit;
        const char* name;
        const char* text;
    };
    const ByteEdit bytes[] = {{&Edit4, "Edit4", "E0"}, {&Edit5, "Edit5", "31"}, {&Edit8, "Edit8", "60"},
                              {&Edit15, "Edit15", "00"}, {&Edit16, "Edit16", "00"}};
    // The bound 5 must equal the entry count of bytes; each field sits 40 px right of the one
    // before (36 wide plus a 4 px gap), so the five span X to X+196 and Send at X+204 starts just
    // past the last.
    for (int i = 0; i < 5; ++i) {
        *bytes[i].edit = make<Edit>(Page, bytes[i].name, X + i * 40, 8, 36, 22, bytes[i].text, hexHint);
        (*bytes[i].edit)->setMaxLength(2);
    }
    Button16 = make<Button>(Page, "Button16", X + 204, 7, 70, 24, "Send", "Send  DiSEqC command");

    ComboBox2 = makeCombo(Page, "ComboBox2", X, 36, 110, 22, {"0 - No", "1 - A/A", "2 - A/B", "3 - B/A", "4 - B/B "}, 0);
    QStringList ports{"0 - No"};
    // Numbers below 10 get three spaces and the rest two, so "9   port" and "10  port" have equal
    // length; with "0 - No" first, item index k is port k.
    for (int k = 1; k <= 16; ++k) ports << QString::number(k) + (k < 10 ? "   port" : "  port");
    ComboBox3 = makeCombo(Page, "ComboBox3", X + 116, 36, 110, 22, ports, 0);
    RadioButton1 = make<RadioButton>(Page, "RadioButton1", X, 62, 162, 22, "1.0 ---> 1.1 ---> LNB");
    // RadioButton2 is the one checked at start.
    RadioButton2 = checked(make<RadioButton>(Page, "RadioButton2", X + 166, 62, 162, 22, "1.1 ---> 1.0 ---> LNB"));

    // DiSEqC 1.2 positioner.
    SpinEdit1 = makeSpin(Page, "SpinEdit1", X, 90, 56, 22, 0, 255, 1, " Antenna position number ( 0,  1 - 255)");
    Button4 = make<Button>(Page, "Button4", X + 60, 89, 100, 24, "Position  N", "Turn the antenna to Position N ...");
    Button1 = make<Button>(Page, "Button1", X + 164, 89, 80, 24, "Memory",
                           "Save the current position as Position N in the positioner's memory");
    Button8 = make<Button>(Page, "Button8", X + 248, 89, 70, 24, "STOP");
    // The East row (y 117) and West row (y 145) use the same three columns, so the 25, 5 and 1
    // step buttons of each direction line up vertically.
    note(Page, "East", X, 120, 40);
    Button11 = make<Button>(Page, "Button11", X + 44, 117, 90, 24, "25 steps");
    Button6 = make<Button>(Page, "Button6", X + 138, 117, 90, 24, "5 steps");
    Button35 = make<Button>(Page, "Button35", X + 232, 117, 86, 24, "1 step");
    note(Page, "West", X, 148, 40);
    Button10 = make<Button>(Page, "Button10", X + 44, 145, 90, 24, "25 steps");
    Button9 = make<Button>(Page, "Button9", X + 138, 145, 90, 24, "5 steps");
    Button40 = make<Button>(Page, "Button40", X + 232, 145, 86, 24, "1 step");

    Button3 = make<Button>(Page, "Button3", X, 173, 76, 24, "USALS");
    Button48 = make<Button>(Page, "Button48", X + 80, 173, 100, 24, " FineTune ");
    Button49 = make<Button>(Page, "Button49", X + 184, 173, 134, 24, "Beam Pattern",
                            QStringLiteral("Constructing an antenna pattern\u00A0 controlled by DiSEqC-1.2 positioner"));
    // Range 10 to 999 with 84 at start, which matches the 0.84 m antenna text in Edit18.
    SpinEdit20 = makeSpin(Page, "SpinEdit20", X, 201, 60, 22, 10, 999, 84, "Aperture, cm");
    // The text keeps its leading space as the default value.
    Edit22 = make<Edit>(Page, "Edit22", X + 64, 201, 60, 22, " 69.0", QStringLiteral("Steps / °"));
    ReportButton = make<Button>(Page, "ReportButton", X + 130, 200, 64, 24, "Report",
                                "Installation report of the found carriers: HTML and PDF");
    ReportOpen = make<CheckBox>(Page, "ReportOpen", X + 198, 201, 130, 22, "Open after saving",
                                "Open the report in the system's viewer once it is written");
}
