// Main window: transponder tuning ("Set Channel") and the Get-Lock group GroupBox9.
#include "ui/FormBuild.h"
#include "ui/TForm1.h"

using namespace ui;

void TForm1::buildTuning() {
    // The tuning row sits at y 366, below the frequency plan group, which ends at 152 + 206 = 358.
    note(Page, "F, kHz", 8, 366, 44);
    // " 11034000" keeps a leading space; Edit24 in GroupBox9 starts with the same number without
    // one.
    Edit23 = make<Edit>(Page, "Edit23", 54, 364, 84, 22, " 11034000");
    note(Page, "SR", 144, 366, 20);
    SpinEdit9 = makeSpin(Page, "SpinEdit9", 166, 364, 70, 22, 0, 0, 27500);
    // Set Channel sits at y 392, and the Feed Report row follows at y 430.
    Button13 = make<Button>(Page, "Button13", 8, 392, 110, 26, "Set Channel");

    // The group covers x 316 to 626 and y 8 to 276; Panel2 in buildOptions starts at the same top
    // left with the same width.
    GroupBox9 = make<GroupBox>(Page, "GroupBox9", 316, 8, 310, 268, " Tuning / Style  ");
    QWidget* g = GroupBox9;
    Edit24 = make<Edit>(g, "Edit24", 8, 20, 80, 22, "11034000");
    note(g, "±", 92, 22, 10);
    Edit27 = make<Edit>(g, "Edit27", 104, 20, 50, 22, "9999");
    ComboBox8 = makeCombo(g, "ComboBox8", 158, 20, 62, 22, {"H/L", "V/R"}, 0);
    // The range is 50 to 90000 with 1000 at start, and each arrow press moves 100.
    SpinEdit22 = makeSpin(g, "SpinEdit22", 224, 20, 78, 22, 50, 90000, 1000);
    SpinEdit22->setSingleStep(100);

    // The Modulation check starts checked, beside the modulation list.
    CheckBox44 = checked(make<CheckBox>(g, "CheckBox44", 8, 48, 100, 22, "Modulation"));
    // The 34 items are indexed 0 to 33 in list order, with Auto (0) selected at start; inserting
    // an item shifts the index of every item after it.
    ComboBox10 = makeCombo(g, "ComboBox10", 110, 48, 192, 22,
                           {" Auto ", " QPSK (DVB-S)", " 8PSK (DVB-S2)", " 16APSK (DVB-S2)", " 32APSK (DVB-S2)",
                            " QPSK2 (DVB-S2)", " Turbo QPSK", " Turbo 8PSK", " Turbo 16QAM", " DirectTV DSS",
                            " BPSK", " Offset QPSK", " DC2 COMBO", " DC2 SPLIT I", " DC2 SPLIT Q", " DC2 OQPSK",
                            " 8VSB", " 16VSB", " 16QAM", " 32QAM", " 64QAM", " 128QAM", " 256QAM",
                            " 512QAM (DVB-C2)", " 1024QAM (DVB-C2)", " 4096QAM (DVB-C2)", " 64APSK (DVB-S2X)",
                            " 128APSK (DVB-S2X)", " 256APSK (DVB-S2X)", " 8PSK_L (DVB-S2X)",
                            " 16APSK_L (DVB-S2X)", " 32APSK_L (DVB-S2X)", " 64APSK_L (DVB-S2X)",
                            " 256APSK_L (DVB-S2X)"},
                           0);

    Label42 = make<Label>(g, "Label42", 8, 78, 60, 18, "PLS      ");
    // Root is selected at start.
    ComboBox9 = makeCombo(g, "ComboBox9", 70, 76, 72, 22, {"Root", "Gold", "Combo", "None"}, 0);
    SpinEdit23 = makeSpin(g, "SpinEdit23", 146, 76, 86, 22, 0, 4194000, 1);  // root 1: the unscrambled default
    CheckBox42 = make<CheckBox>(g, "CheckBox42", 236, 76, 66, 22, "Search");

    // Input-stream selection and the MODCOD list.
    CheckBox43 = make<CheckBox>(g, "CheckBox43", 8, 104, 22, 22);
    // Both combos start with empty lists; ComboBox12 is given -1, so it starts with no selection.
    ComboBox13 = makeEditCombo(g, "ComboBox13", 32, 104, 128, 22, {}, " ");
    ComboBox12 = makeCombo(g, "ComboBox12", 166, 104, 136, 22, {}, -1);

    CheckBox33 = make<CheckBox>(g, "CheckBox33", 8, 132, 64, 22, "Extra", "Careful blind searching");
    CheckBox29 = make<CheckBox>(g, "CheckBox29", 76, 132, 90, 22, "TBS-6983");
    CheckBox49 = make<CheckBox>(g, "CheckBox49", 170, 132, 90, 22, "DVB-S2X");

    // Get Lock and Stop Search sit side by side in one row.
    Button62 = make<Button>(g, "Button62", 8, 160, 96, 26, "Get Lock");
    Button63 = make<Button>(g, "Button63", 110, 160, 104, 26, "Stop Search");

    // Round indicators with their captions.
    Shape15 = makeShape(g, "Shape15", 8, 196, 14, 14, Shape::Circle, Qt::white);
    // Each indicator is a 14 px white circle with its caption 16 px to its right; the four sit at
    // x 8, 78, 142 and 218.
    note(g, "Carier", 24, 194, 46);
    Shape16 = makeShape(g, "Shape16", 78, 196, 14, 14, Shape::Circle, Qt::white);
    note(g, "Lock", 94, 194, 40);
    Shape17 = makeShape(g, "Shape17", 142, 196, 14, 14, Shape::Circle, Qt::white);
    note(g, "Stream", 158, 194, 52);
    Shape18 = makeShape(g, "Shape18", 218, 196, 14, 14, Shape::Circle, Qt::white);
    note(g, "S I D", 234, 194, 50);

    // Four blank labels form a 2 x 2 grid, 146 px wide each, at x 8 and 156 on rows y 218 and 240.
    Label45 = make<Label>(g, "Label45", 8, 218, 146, 18, " ");
    Label46 = make<Label>(g, "Label46", 156, 218, 146, 18, " ");
    Label47 = make<Label>(g, "Label47", 8, 240, 146, 18, " ");
    Label48 = make<Label>(g, "Label48", 156, 240, 146, 18, " ");
}

void TForm1::buildOptions() {
    // Option panel: lies over the tuning group, hidden until the tuning group is clicked.
    Panel2 = hidden(make<Panel>(Page, "Panel2", 316, 8, 310, 570));

    // GroupBox13 fills the top of Panel2; GroupBox10 starts at 4 + 246 + 4 = 254 and ends at 564,
    // within the panel's 570 px height.
    GroupBox13 = make<GroupBox>(Panel2, "GroupBox13", 4, 4, 302, 246, " Style / Tuning  ");
    QWidget* s = GroupBox13;
    // Each row pairs a colour button with its colour swatch, so one loop builds both for every
    // colour.
    struct ColourRow {
        Button** button;
        const char* buttonName;
        const char* caption;
        Shape** swatch;
        const char* swatchName;
        QColor colour;
    };
    // Start colours are the "Paper diagram" set.
    const ColourRow rows[] = {
        {&Button20, "Button20", "Color  RF V", &Shape1, "Shape1", rgb(0, 0, 255)},
        {&Button21, "Button21", "Color  RF H", &Shape2, "Shape2", rgb(255, 0, 0)},
        {&Button29, "Button29", "Color  SNR V", &Shape6, "Shape6", rgb(150, 150, 255)},
        {&Button30, "Button30", "Color  SNR H", &Shape7, "Shape7", rgb(255, 150, 150)},
        {&Button22, "Button22", "Color fon", &Shape3, "Shape3", rgb(250, 250, 230)},
        {&Button23, "Button23", "Net color", &Shape4, "Shape4", rgb(190, 190, 170)},
        {&Button24, "Button24", "Text color", &Shape5, "Shape5", rgb(70, 0, 0)},
        {&Button31, "Button31", "SNR=f(I,Q)", &Shape8, "Shape8", rgb(0, 0, 128)},
    };
    // The bound 8 must equal the row count of rows.
    for (int i = 0; i < 8; ++i) {
        // i % 2 picks the column (x 8 or 156) and i / 2 the row (y 20, 48, 76 or 104); for
        // example, i = 5 gives x 156, y 76, and the last row ends at 128, above the presets at
        // 134.
        const int x = 8 + (i % 2) * 148, y = 20 + (i / 2) * 28;
        *rows[i].button = make<Button>(s, rows[i].buttonName, x, y, 112, 24, rows[i].caption);
        *rows[i].swatch = makeShape(s, rows[i].swatchName, x + 116, y + 4, 22, 16, Shape::Rectangle, rows[i].colour);
    }
    // The two preset buttons sit under the colour grid.
    Button25 = make<Button>(s, "Button25", 8, 134, 138, 24, "\"Paper diagram\"");
    Button26 = make<Button>(s, "Button26", 156, 134, 138, 24, "\"Oscillograph\"");
    note(s, "RF V", 8, 166, 50);
    // The four spins, for RF V, RF H, SNR V and SNR H, range from 0 to 5 and start at 1.
    SpinEdit4 = makeSpin(s, "SpinEdit4", 60, 164, 46, 22, 0, 5, 1);
    note(s, "RF H", 156, 166, 50);
    SpinEdit5 = makeSpin(s, "SpinEdit5", 208, 164, 46, 22, 0, 5, 1);
    note(s, "SNR V", 8, 192, 50);
    SpinEdit6 = makeSpin(s, "SpinEdit6", 60, 190, 46, 22, 0, 5, 1);
    note(s, "SNR H", 156, 192, 50);
    SpinEdit7 = makeSpin(s, "SpinEdit7", 208, 190, 46, 22, 0, 5, 1);
    CheckBox8 = checked(make<CheckBox>(s, "CheckBox8", 8, 216, 74, 22, "Sidebar"));
    CheckBox6 = checked(make<CheckBox>(s, "CheckBox6", 84, 216, 74, 22, "Potting"));
    CheckBox32 = make<CheckBox>(s, "CheckBox32", 160, 216, 92, 22, "Transpond.");
    CheckBox20 = make<CheckBox>(s, "CheckBox20", 254, 216, 44, 22, "HQ", "Qualitative spectr");

    GroupBox10 = make<GroupBox>(Panel2, "GroupBox10", 4, 254, 302, 310, "    Blind  Scan                    ");
    QWidget* b = GroupBox10;
    // Edit20 (-45.0) and Edit6 (-50.0) below sit under the caption's two words, "RF threshold" and
    // "Noise".
    CheckBox3 = checked(make<CheckBox>(b, "CheckBox3", 8, 20, 286, 22, "RF threshold               Noise"));
    Edit20 = make<Edit>(b, "Edit20", 28, 46, 70, 22, " -45.0");
    Edit6 = make<Edit>(b, "Edit6", 176, 46, 70, 22, " -50.0");
    note(b, "Band", 8, 76, 36);
    // Band ranges from 1 to 100 and Step from 1 to 35, both starting at 15; with CheckBox31 on,
    // the hint's division by 10 makes 15 read as 1.5 MHz.
    SpinEdit11 = makeSpin(b, "SpinEdit11", 46, 74, 50, 22, 1, 100, 15);
    note(b, "Step", 102, 76, 36);
    SpinEdit10 = makeSpin(b, "SpinEdit10", 140, 74, 50, 22, 1, 35, 15);
    CheckBox31 = make<CheckBox>(b, "CheckBox31", 194, 74, 104, 22, "  MHz x0.1",
                                "Values of band and step are divided on 10");
    // The DVB standard number ranges from 0 to 9 and starts at 0.
    SpinEdit19 = makeSpin(b, "SpinEdit19", 8, 102, 50, 22, 0, 9, 0, "Standart of DVB");
    CheckBox12 = make<CheckBox>(b, "CheckBox12", 66, 102, 60, 22, "Sm3");
    // Sm9 starts checked and Sm3 unchecked.
    CheckBox15 = checked(make<CheckBox>(b, "CheckBox15", 130, 102, 60, 22, "Sm9"));
    CheckBox19 = make<CheckBox>(b, "CheckBox19", 8, 130, 112, 22, "Min level RF");
    Edit21 = make<Edit>(b, "Edit21", 124, 130, 70, 22, " -51.0");
    // CheckBox18 and CheckBox36 start checked but hidden.
    CheckBox18 = hidden(checked(make<CheckBox>(b, "CheckBox18", 200, 130, 66, 22, "Noise")));
    CheckBox36 = hidden(checked(make<CheckBox>(b, "CheckBox36", 270, 130, 24, 22)));
    GroupBox11 = make<GroupBox>(b, "GroupBox11", 8, 158, 286, 56, " Symbol Rate, kS/s        Auto");
    Edit28 = make<Edit>(GroupBox11, "Edit28", 8, 24, 66, 22, "1000", "Estimated minimum symbol rate");
    Edit29 = make<Edit>(GroupBox11, "Edit29", 78, 24, 66, 22, "10000", "Order of maximum symbol rate");
    // CheckBox52 has no caption of its own; the "Auto" at the end of the group title labels it.
    CheckBox52 = make<CheckBox>(GroupBox11, "CheckBox52", 152, 24, 24, 22, {}, "Auto value depending on dF");
    CheckBox53 = checked(make<CheckBox>(b, "CheckBox53", 8, 222, 120, 22, "Clear the loop"));
    // RadioGroup2 starts hidden, with item 0 selected.
    RadioGroup2 = hidden(makeRadioGroup(b, "RadioGroup2", 132, 218, 162, 62, "  Smoothing, x dF  ",
                                        {"0", "2", "4", "8"}, 0, 4,
                                        "Smoothing the HR spectrum in the interval N * dF"));
}
