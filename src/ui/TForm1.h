// Main window. Areas, left to right:
//  - satellite, site and device (TForm1_satellite.cpp): Edit1/Edit2 satellite, Edit3/Edit7 site,
//    Edit18 antenna, transponder list ComboBox4, device row ComboBox5/SpinEdit8/Button37, the
//    frequency plan group GroupBox6 " Frequency, MHz   " with the band list ComboBox7 and the
//    polarization ComboBox1 / CheckBox5 "H" / CheckBox4 "V";
//  - tuning (TForm1_tuning.cpp): Edit23 transponder frequency, SpinEdit9 symbol rate, "Set Channel";
//    the Get-Lock group GroupBox9 " Tuning / Style  " and, over it, the option panel Panel2 with the
//    colour group GroupBox13 " Style / Tuning  " and the blind-scan group GroupBox10;
//  - spectrum and measurements (TForm1_spectrum.cpp): registration "  Spectrum   ", frequency step
//    RadioGroup1, spectrum file buttons, meters Panel1 (GroupBox1 " Level, % "), SNR board button
//    and voices, feed report and IQ settings, hidden feed picture Panel4/Image1, Image3;
//  - dish (TForm1_dish.cpp): DiSEqC bytes Edit4..Edit16 and "Send", switches ComboBox2/ComboBox3,
//    cascade RadioButton1/2, positioner buttons, USALS, FineTune, Beam Pattern;
//  - transport stream (TForm1_stream.cpp): GroupBox8 " Content ", capture and relay, PSI/SI,
//    players and outside analysers, screenshots;
//  - status line Edit17 at the bottom and the hidden capability list ListBox1 below it.
//
// Where the handlers of each control group are (src/):
//  - start-up (FormCreate, Timer4Timer), closing (FormClose) and the settings file:
//    app/SettingsController.cpp;
//  - satellite code Edit1, its position file, the transponder list ComboBox4: tables/TablesController;
//  - frequency plan, band list, polarization boxes: config/FrequencyPlanController;
//  - tuning, Set Channel, Get Lock, PLS/MIS, LO correction and the device row (ComboBox5, SpinEdit8,
//    Button37): the tuning area's controller tuner/TuningController.h;
//  - meters, SNR board, voices (the level timers Timer2/Timer3 stay here): tuner/MeterController.h;
//  - registration, calibration, spectrum files, frequency step RadioGroup1, display style and the
//    HR spectrum: spectrum/RegistrationController; "Dynamical" and its window: spectrum/DynamicController;
//  - feed report and IQ (with the feed report window): the controller feedreport/FeedReportController.h;
//  - DiSEqC bytes, switches, positioner, USALS, fine tune and beam pattern (with the beam-pattern
//    window): the dish area's controller dish/DishController.cpp;
//  - transport stream: capture and relay, PSI/SI report, players, outside tools and screenshots:
//    the controller stream/StreamController.h (its handlers, state and wiring);
//  - the spectrum window's blind scan, lists and mouse / popup commands (with this window's scan boxes
//    "Band", "Step", "  MHz x0.1"): the controller blindscan/BlindScanController.h; its painting,
//    layout and files: spectrum/SpectrumWindowController.h.
#pragma once

#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "config/FrequencyPlan.h"
#include "config/Settings.h"
#include "ui/FormBase.h"
#include "ui/MeasurementGuard.h"

struct SharedState;
struct FrequencyPlan;
class TForm0;
class TForm2;
class TForm3;
class TForm4;
class TForm6;
class QLineEdit;
class QComboBox;
class QTextStream;
class TunerDevice;
// Held by the window, included only where used: the spectrum's data.
struct SpectrumContext;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `tuner`: the one tuner device, owned by the program (a test passes its fake).
    TForm1(SharedState& state, TunerDevice& tuner, QWidget* parent = nullptr);
    ~TForm1() override;
    SharedState& state() { return state_; }

    // The controls lie on a page of the design size (1420 x 614); a screen too small for it shows the
    // page in a smaller window with scroll bars.
    QWidget* Page;
    class QScrollArea* PageScroll;
    // "Windows": reopens the auxiliary windows (handlers in ui/TForm1_windows.cpp; "Signal log" in the
    // signal log's controller, which owns that window).
    class QToolButton* WindowsMenu;
    class QAction *ShowSpectrumWindow, *ShowSnrBoard, *ShowFeedReportWindow, *ShowBeamPatternWindow,
        *ShowTranspondersWindow, *ShowSignalLogWindow;
    void connectWindowsMenu();
    void showSpectrumWindow();  // shows the spectrum window when hidden (an open one is not raised)
    // Window places at start-up: which the settings file holds, the main window's, then the others'
    // (a window without a stored place gets the first start's layout).
    void readStoredPlaces(const class IniFile& ini);
    void placeMainWindow(int32_t left, int32_t top);
    void placeWindowsAtStart();
    // The STOP buttons of the long measurements: the positioner's (beam pattern, fine tune) and the
    // registration's (registration, HR walk, scans). Other windows leave them reachable.
    QList<const QWidget*> stopsOfLongMeasurements() const;
    struct StoredPlaces {
        bool main = true, spectrum = true, feedReport = true, transponders = true, board = true;
    } placesStored_;

    // Satellite, site, device, frequency plan
    ui::Edit *Edit1, *Edit2, *Edit3, *Edit7, *Edit18;
    ui::CheckBox *CheckBox34, *CheckBox35;
    ui::Button *Button5;
    ui::ComboBox *ComboBox4;
    ui::ComboBox *ComboBox5;
    ui::SpinEdit *SpinEdit8;
    ui::Button *Button37;
    ui::GroupBox *GroupBox6;
    ui::Edit *Edit9, *Edit10, *Edit11, *Edit25, *Edit26, *Edit13, *Edit14;
    ui::Label *Label10, *Label29;
    ui::ComboBox *ComboBox7, *ComboBox1;
    ui::Button *Button45;
    ui::CheckBox *CheckBox5, *CheckBox4, *CheckBox54, *CheckBox30;

    // Tuning and Get Lock
    ui::Edit *Edit23;
    ui::SpinEdit *SpinEdit9;
    ui::Button *Button13;
    ui::GroupBox *GroupBox9;
    ui::Edit *Edit24, *Edit27;
    ui::ComboBox *ComboBox8, *ComboBox10, *ComboBox9, *ComboBox13, *ComboBox12;
    ui::SpinEdit *SpinEdit22, *SpinEdit23;
    ui::CheckBox *CheckBox44, *CheckBox42, *CheckBox43, *CheckBox33, *CheckBox29, *CheckBox49;
    ui::Label *Label42, *Label45, *Label46, *Label47, *Label48;
    ui::Button *Button62, *Button63;
    ui::Shape *Shape15, *Shape16, *Shape17, *Shape18;

    // Option panel over the tuning group: style and blind scan
    ui::Panel *Panel2;
    ui::GroupBox *GroupBox13;
    ui::Button *Button20, *Button21, *Button22, *Button23, *Button24, *Button29, *Button30, *Button31;
    ui::Shape *Shape1, *Shape2, *Shape3, *Shape4, *Shape5, *Shape6, *Shape7, *Shape8;
    ui::Button *Button25, *Button26;
    ui::SpinEdit *SpinEdit4, *SpinEdit5, *SpinEdit6, *SpinEdit7;
    ui::CheckBox *CheckBox8, *CheckBox6, *CheckBox32, *CheckBox20;
    ui::GroupBox *GroupBox10;
    ui::CheckBox *CheckBox3;
    ui::Edit *Edit20, *Edit6;
    ui::SpinEdit *SpinEdit11, *SpinEdit10, *SpinEdit19;
    ui::CheckBox *CheckBox31, *CheckBox12, *CheckBox15, *CheckBox19, *CheckBox18, *CheckBox36, *CheckBox53,
        *CheckBox52;
    ui::Edit *Edit21;
    ui::GroupBox *GroupBox11;
    ui::Edit *Edit28, *Edit29;

    // Spectrum registration, spectrum file, meters, SNR board, feed report
    ui::Button *Button38, *Button66;
    ui::RadioGroup *RadioGroup1, *RadioGroup2;
    ui::CheckBox *CheckBox2, *CheckBox10, *CheckBox37, *CheckBox11;
    ui::SpinEdit *SpinEdit16;
    ui::Edit *Edit19;
    ui::Shape *Shape9;
    ui::Label *Label55, *Label61;
    ui::Button *Button14, *Button15, *Button17, *Button34, *Button67, *Button68;
    ui::Panel *Panel1;
    ui::GroupBox *GroupBox1;
    ui::Shape *Shape21, *Shape23, *Shape25, *Shape22, *Shape24, *Shape26;
    ui::Label *Label4, *Label5;
    ui::CheckBox *CheckBox50;
    ui::Button *Button36;
    ui::CheckBox *CheckBox28, *CheckBox27;
    // Signal log beside the meters: "Log" and its interval, s (handlers: report/SignalLogController)
    ui::CheckBox* LogBox;
    ui::SpinEdit* LogSeconds;
    ui::Button *Button32;
    ui::SpinEdit *SpinEdit3, *SpinEdit17, *SpinEdit18;
    ui::Panel *Panel4;
    ui::ImageView *Image1, *Image4, *Image3;

    // Dish control
    ui::Edit *Edit4, *Edit5, *Edit8, *Edit15, *Edit16;
    ui::Button *Button16;
    ui::ComboBox *ComboBox2, *ComboBox3;
    ui::RadioButton *RadioButton1, *RadioButton2;
    ui::SpinEdit *SpinEdit1;
    ui::Button *Button4, *Button1, *Button8;
    ui::Button *Button11, *Button6, *Button35, *Button10, *Button9, *Button40;
    ui::Button *Button3, *Button48, *Button49;
    ui::SpinEdit *SpinEdit20;
    ui::Edit *Edit22;
    // Installation report: "Report" and "Open after saving" (handlers: report/ReportController)
    ui::Button* ReportButton;
    ui::CheckBox* ReportOpen;

    // Transport stream, PSI/SI, outside programs
    ui::GroupBox *GroupBox8;
    ui::Label *Label36, *Label38, *Label39;
    ui::Shape *Shape10;
    ui::Button *Button55, *Button12, *Button41, *Button44, *Button42, *Button43;
    ui::Button *Button56, *Button59, *Button51, *Button57, *Button53, *Button54;
    ui::ComboBox *ComboBox6;
    ui::SpinEdit *SpinEdit2, *SpinEdit21;
    ui::CheckBox *CheckBox38, *CheckBox41, *CheckBox47, *CheckBox40;
    ui::Button *Button52, *Button58, *Button64, *Button46;
    ui::Button *Button50, *Button47, *Button39, *Button65;
    ui::SpeedButton *SpeedButton2;
    ui::Button *Button7, *Button61;
    ui::Memo *Memo1;
    ui::TreeView *TreeView1;
    ui::Panel *Panel6;

    // Status line and capability list
    ui::Edit *Edit17;
    ui::ListBox *ListBox1;

    // Timers, all stopped at design
    QTimer *Timer2, *Timer3, *Timer4, *Timer5, *Timer6;

    // The other windows (set up by the program entry) and the tuner device
    TForm0* Form0 = nullptr;
    TForm4* Form4 = nullptr;
    TForm3* Form3 = nullptr;
    TForm2* Form2 = nullptr;
    TForm6* Form6 = nullptr;
    TunerDevice& Tuner;

    // Start-up, closing and the settings file: app/SettingsController
    void setStatus(const QString& text);            // the status line Edit17 and StatusLine
    QString programFile(const QString& name) const; // a file in the program directory


    // The status note for a click or key dropped while a measurement runs.
    void noteDroppedInput();

public:
    // --- spectrum: the spectrum's data (arrays, plot state), shared by the spectrum window and the
    // registration area (handlers: spectrum/RegistrationController, spectrum/DynamicController)
private:
    std::unique_ptr<SpectrumContext> spectrumData_;
public:
    SpectrumContext& SpectrumData;            // arrays, plot state: the spectrum subsystem's data
    SpectrumContext* Spectrum = &SpectrumData;
    // --- end spectrum


    // The feed report's handlers and IQ tables are the controller feedreport/FeedReportController's.

    // Values read at start-up that the settings file writes back
    Settings settings;

Q_SIGNALS:
    void startupFinished();
    // The "Windows" menu asks for the SNR board: a hidden board opens with its tick running (the meters'
    // area does it), then the board comes forward.
    void snrBoardAsked();
    void closing();  // the window is closing: FormClose runs here, before the application ends

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildSatellite();
    void buildTuning();
    void buildOptions();
    void buildSpectrum();
    void buildDish();
    void buildStream();
    void buildStatus();
    void buildWindowsMenu();
    SharedState& state_;
};
