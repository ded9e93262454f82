// Main window: spectrum registration, spectrum file, signal meters, SNR board, feed report.
#include "ui/FormBuild.h"
#include "ui/TForm1.h"

using namespace ui;

void TForm1::buildSpectrum() {
    constexpr int X = 634;  // left edge of this column

    // Registration.
    Button38 = make<Button>(Page, "Button38", X, 12, 110, 32, "  Spectrum   ", "Registration of spectrum");
    // STOP has the same place and size as Button38 and starts hidden, so the two take turns in one
    // spot; Button66 is also one of the STOP buttons that placeWindowsAtStart keeps clear of
    // auxiliary windows.
    Button66 = hidden(make<Button>(Page, "Button66", X, 12, 110, 32, "   STOP  "));
    setTextColor(Button66, Qt::red);
    // The 2 selects the third item, a 6 MHz step.
    RadioGroup1 = makeRadioGroup(Page, "RadioGroup1", X + 118, 4, 322, 44, " Frequency step, MHz ",
                                 {"1", "3", "6", "dF"}, 2, 4,
                                 "RF spectrum in steps of 1, 3, 6 MHz or HR spectrum in steps of dF kHz");
    CheckBox2 = make<CheckBox>(Page, "CheckBox2", X, 52, 56, 22, "Add", "Don't clear old picture, add new");
    CheckBox10 = make<CheckBox>(Page, "CheckBox10", X + 60, 52, 70, 22, "Calibr", "Calibrate spectrum at registrations");
    CheckBox37 = make<CheckBox>(Page, "CheckBox37", X + 134, 52, 60, 22, "PGC");
    CheckBox11 = make<CheckBox>(Page, "CheckBox11", X + 198, 52, 60, 22, "USB");
    note(Page, "N", X + 270, 54, 14);
    // N ranges from 1 to 30 and starts at 1.
    SpinEdit16 = makeSpin(Page, "SpinEdit16", X + 286, 52, 50, 22, 1, 30, 1);
    note(Page, "Scale", X + 344, 54, 40);
    // The scale starts at " 1.00", leading space included.
    Edit19 = make<Edit>(Page, "Edit19", X + 386, 52, 54, 22, " 1.00");

    // Spectrum file and standard; HR and dynamic spectrum buttons (hidden until their mode).
    Button14 = make<Button>(Page, "Button14", X, 80, 80, 24, "Load", "Load spectrum from  *.rfs");
    Button15 = make<Button>(Page, "Button15", X + 84, 80, 80, 24, "Paint ", "Paint spectrum from mamory");
    Button17 = make<Button>(Page, "Button17", X + 168, 80, 90, 24, "Standard", "Current spectrum  define as standard");
    Button34 = hidden(make<Button>(Page, "Button34", X + 262, 80, 100, 24, "Dynamical", "Show dinamical spectrum"));
    Button67 = hidden(make<Button>(Page, "Button67", X, 108, 100, 24, "Paint HR", "Paint HR spectrum from mamory"));
    Button68 = hidden(make<Button>(Page, "Button68", X + 104, 108, 100, 24, "Clean HR", "HR spectrum cleaning"));
    Label61 = make<Label>(Page, "Label61", X, 138, 150, 18, "HR spectrum Mode ");
    Label55 = make<Label>(Page, "Label55", X + 154, 138, 286, 18, " ");
    // Shape9 is a thin 440 x 6 bar across the full column width, shown only in HR mode.
    Shape9 = hidden(makeShape(Page, "Shape9", X, 160, 440, 6, Shape::Rectangle, kSkyBlue, kSkyBlue));

    // Meters: level bar (5 x SNR in dB, 0..20 dB) and RF bar (-65..-25 dBm), each with a max marker.
    Panel1 = make<Panel>(Page, "Panel1", X, 170, 440, 150);
    // The level group sits at x 4 in Panel1 and its frame Shape21 at x 10 inside it, so the
    // frame's left edge is at 14, the same as the RF frame Shape22 below.
    GroupBox1 = make<GroupBox>(Panel1, "GroupBox1", 4, 2, 432, 50, " Level, % ");
    Shape21 = makeShape(GroupBox1, "Shape21", 10, 20, 410, 22, Shape::Rectangle, Qt::white, Qt::gray);
    // The bar starts 4 px inside its frame and 2 px wide; with Level = 5 x SNR, 12 dB reads 60 %
    // and the 0 to 20 dB range fills 0 to 100 %.
    Shape23 = makeShape(GroupBox1, "Shape23", 14, 24, 2, 14, Shape::Rectangle, kMoneyGreen, kMoneyGreen,
                        "Level = (RF-Noise)*5, %  Click to see Tablo");
    // The red max marker starts just right of the bar and spans the frame's full 22 px height.
    Shape25 = makeShape(GroupBox1, "Shape25", 16, 20, 3, 22, Shape::Rectangle, Qt::red, Qt::red,
                        "Max Level. Click to reset");
    // The RF frame is placed directly on Panel1, not in a group, at x 14 to line up with the level
    // frame.
    Shape22 = makeShape(Panel1, "Shape22", 14, 58, 410, 16, Shape::Rectangle, Qt::white, Qt::gray);
    // As for the level bar, the RF bar starts 4 px inside its frame (18 = 14 + 4).
    Shape24 = makeShape(Panel1, "Shape24", 18, 61, 2, 10, Shape::Rectangle, kSkyBlue, kSkyBlue, "RF, dBm");
    Shape26 = makeShape(Panel1, "Shape26", 20, 58, 3, 16, Shape::Rectangle, Qt::blue, Qt::blue,
                        "Max RF.  $13 Click to reset");
    Label4 = make<Label>(Panel1, "Label4", 14, 80, 130, 36, " ");
    // The large fixed-width font is for the numeric readout.
    setFontOf(Label4, "Courier New", 21, true);
    Label5 = make<Label>(Panel1, "Label5", 150, 90, 80, 18, " ");
    CheckBox50 = make<CheckBox>(Panel1, "CheckBox50", 236, 88, 90, 22, "Show    ", "Show Level[%] = SNR[dB] * 5");
    Button36 = make<Button>(Panel1, "Button36", 330, 86, 60, 24, "SNR", "Open / Close  Tablo SNR");
    // The English voice starts checked and the Russian unchecked.
    CheckBox28 = checked(make<CheckBox>(Panel1, "CheckBox28", 236, 120, 60, 22, "Eng", "English voice SNR, dB*10"));
    CheckBox27 = make<CheckBox>(Panel1, "CheckBox27", 300, 120, 60, 22, "Rus", "Russian voice SNR, dB*10");
    LogBox = make<CheckBox>(Panel1, "LogBox", 14, 120, 50, 22, "Log", "Log level, SNR, BER and lock of the carrier to a CSV file");
    // The log interval runs from 1 to 600 seconds and starts at 10.
    LogSeconds = makeSpin(Panel1, "LogSeconds", 66, 120, 60, 22, 1, 600, 10, "Seconds between the lines of the log");

    // Feed report and IQ capture settings (below the tuning row of the first column).
    Button32 = make<Button>(Page, "Button32", 8, 430, 110, 26, "Feed Report", "Blind Scan carrent Friquency");
    SpinEdit3 = makeSpin(Page, "SpinEdit3", 124, 432, 70, 22, 2, 5500, 60,
                         "Number of  I/Q  points in the constellation");
    // With a range of 2 to 5500, each arrow press moves 100 points.
    SpinEdit3->setSingleStep(100);
    SpinEdit17 = makeSpin(Page, "SpinEdit17", 198, 432, 46, 22, 1, 100, 5, "Number  of analyzed constellations");
    // The input point range is symmetric, from -66000 to 66000.
    SpinEdit18 = makeSpin(Page, "SpinEdit18", 248, 432, 60, 22, -66000, 66000, 1, "Input Point");

    // Small feed picture (682 x 274) and the feed report picture (940 x 587); both hidden.
    Panel4 = hidden(make<Panel>(Page, "Panel4", X, 326, 740, 282));
    // Image1 sits 4 px inside the 740 x 282 panel: 4 + 274 + 4 = 282 in height.
    Image1 = make<ImageView>(Panel4, "Image1", 4, 4, 682, 274);
    // The canvas equals the widget size, so drawings map one to one onto pixels.
    Image1->setCanvasSize(682, 274);
    // Image4 at x 692 leaves 6 px after Image1 (4 + 682 + 6) and ends at 734, 6 px short of the
    // panel edge.
    Image4 = make<ImageView>(Panel4, "Image4", 692, 4, 42, 35);
    Image4->setCanvasSize(42, 35);
    // Image3 is parented to the page itself, not to Panel4, at its top left.
    Image3 = hidden(make<ImageView>(Page, "Image3", 0, 0, 940, 587));
    Image3->setCanvasSize(940, 587);
}
