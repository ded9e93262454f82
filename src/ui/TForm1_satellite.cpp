// Main window: satellite, site, transponder list, device row and the frequency plan group.
#include "ui/FormBuild.h"
#include "ui/TForm1.h"

using namespace ui;

void TForm1::buildSatellite() {
    // Satellite position code and name, site coordinates, antenna text.
    Edit1 = make<Edit>(Page, "Edit1", 8, 8, 50, 22, "0049", "SAT position = nnn°m East");
    // The leading spaces in the default texts here and below are part of the values shown.
    Edit2 = make<Edit>(Page, "Edit2", 62, 8, 176, 22, " Astra 4A  &  SES 5", "SAT name");
    // CheckBox35 and CheckBox34 both start checked.
    CheckBox35 = checked(make<CheckBox>(Page, "CheckBox35", 242, 8, 66, 22, "Title"));
    // Edit3 and Edit7 are the two site coordinates of the section comment; they have no hints.
    Edit3 = make<Edit>(Page, "Edit3", 8, 34, 70, 22, "50.5");
    Edit7 = make<Edit>(Page, "Edit7", 82, 34, 70, 22, "30.5");
    Button5 = make<Button>(Page, "Button5", 198, 33, 110, 24, "Open list", "Open transponders list");
    Edit18 = make<Edit>(Page, "Edit18", 8, 60, 190, 22, " 0.84m  Inverto Black Ultra");
    CheckBox34 = checked(make<CheckBox>(Page, "CheckBox34", 202, 60, 106, 22, "Title  Steps"));

    // Transponder list: row 0 is the header, rows 1..200 the transponders.
    QStringList rows{"  F  pol SR  FEC  mod      SNR,dB Reserve Streams  BBW,kHz  bitrate"};
    // 200 empty rows after the header make 201 items, so combo index i is transponder i and index
    // 0, selected at start, shows the header.
    for (int i = 1; i <= 200; ++i) rows << QString();
    ComboBox4 = makeCombo(Page, "ComboBox4", 8, 86, 300, 30, rows, 0, "Select transponder");
    // A fixed-width font keeps the row columns under the header's column names.
    setFontOf(ComboBox4, "Courier New", 16);
    // Only the drop-down list is widened to 900 px; the closed combo stays 300 px wide, so full
    // rows are readable when open.
    ComboBox4->view()->setMinimumWidth(900);

    // Device row.
    QStringList blanks;
    // Ten empty entries are filled in later by device names.
    for (int i = 0; i < 10; ++i) blanks << QString();
    ComboBox5 = makeEditCombo(Page, "ComboBox5", 8, 122, 190, 24, blanks, "        Seleckt  device  ---> ",
                              "Choose  device");
    SpinEdit8 = makeSpin(Page, "SpinEdit8", 202, 122, 46, 24, 0, 10, 0, "Device number");
    Button37 = make<Button>(Page, "Button37", 252, 122, 56, 24, "Start", "Start device");

    // Frequency plan.
    GroupBox6 = make<GroupBox>(Page, "GroupBox6", 8, 152, 300, 206, " Frequency, MHz   ");
    // Children made with g as parent are placed relative to the group's top left, not the page's.
    QWidget* g = GroupBox6;
    Label10 = make<Label>(g, "Label10", 8, 22, 100, 18, " LO1                ", "Auto Correction LO1");
    // The leading space makes " 9750000" as wide as "10600000" below it.
    Edit9 = make<Edit>(g, "Edit9", 110, 20, 76, 22, " 9750000");
    note(g, "Fswap", 192, 22, 42);
    Edit11 = make<Edit>(g, "Edit11", 236, 20, 56, 22, "11700");
    Label29 = make<Label>(g, "Label29", 8, 48, 100, 18, "LO2                  ", "Auto Correction LO2");
    Edit10 = make<Edit>(g, "Edit10", 110, 46, 76, 22, "10600000");
    note(g, "Fmin", 8, 74, 60);
    Edit25 = make<Edit>(g, "Edit25", 110, 72, 76, 22, "10700");
    note(g, "Fmax", 192, 74, 42);
    Edit26 = make<Edit>(g, "Edit26", 236, 72, 56, 22, "12750");
    note(g, "Start", 8, 100, 60);
    Edit13 = make<Edit>(g, "Edit13", 110, 98, 76, 22, "10700", "Start Frequency of registration, MHz");
    note(g, "Stop", 192, 100, 42);
    Edit14 = make<Edit>(g, "Edit14", 236, 98, 56, 22, "12750", "Stop Frequency of registration, MHz");
    // Item 0, "Custom", is selected at start; Button45 beside it applies the chosen band.
    ComboBox7 = makeCombo(g, "ComboBox7", 8, 126, 200, 24,
                          {"Custom ", "Ku low  < 11.90 GHz", "Ku high > 11.55 GHz", "Ku   10.7-12.75 GHz",
                           "Ku circular ", "C  standard", "C        3.0 - 4.2  GHz", "C        3.8 - 5.0  GHz",
                           "Ka(A) 18.2-19.2 GHz", "Ka(B) 19.2-20.2 GHz", "Ka(C) 20.2-21.2 GHz",
                           "Ka(D) 21.2-22.2 GHz", "Ka    Inverto LNB ", "X        7.25-7.75 GHz",
                           "X ext  7.25-8.45 GHz"},
                          0, "   Friquency   Band");
    Button45 = make<Button>(g, "Button45", 214, 126, 78, 24, "Apply", "Apply all  Friquencys");
    ComboBox1 = makeCombo(g, "ComboBox1", 8, 154, 100, 24, {"H/L  18V", "V/R  13V"}, 0, "Polarization");
    // H starts checked and V unchecked.
    CheckBox5 = checked(make<CheckBox>(g, "CheckBox5", 114, 155, 40, 22, "H"));
    CheckBox4 = make<CheckBox>(g, "CheckBox4", 156, 155, 40, 22, "V");
    CheckBox54 = make<CheckBox>(g, "CheckBox54", 8, 180, 140, 22, "Expand RX band ",
                                "Expands signal search range by three times");
    // CheckBox30 is created but hidden, so it exists for code that reads it without being shown.
    CheckBox30 = hidden(make<CheckBox>(g, "CheckBox30", 150, 180, 142, 22, " Continuing 22kHz "));
}
