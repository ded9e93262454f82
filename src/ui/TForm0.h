// Spectrum window. Image1 is the picture the spectrum is painted on and fills the client area; the
// controls lie over its margins around the plot (PlotLeft 40, PlotTop 30, 45 px right, 37 px below):
//  - top margin: "Blindscan" / " STOP", "Autosize", "Auto", "From spectrum", time and count Label2, the
//    analyser's hold and live controls ("Max", "Min", "Avg" with its sweep count, "Live" with its sweep
//    count), caption Edit1, and from Button3 "Save" on the save options and "CleanTransp";
//  - left margin: scale top SpinEdit1 and bottom SpinEdit3; right margin: threshold TrackBar2;
//  - bottom margin: view start SpinEdit4, step SpinEdit6, view end SpinEdit5;
//  - over the plot: threshold line Shape2, band marker Shape3, cursor readout Label1;
//  - hidden: overlay Image2, pictures Image3 / Image4 used on saved images, text panes Memo1 / Memo2,
//    the map browser Panel1 (WebBrowser1, address Edit22, "GO" Button47), the painting helpers;
//  - PopupMenu1 on Image1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/FormBase.h"

struct SpectrumContext;
struct PaintInput;
struct FrameInput;
struct PaintResult;
struct BlindScanState;
struct ListPictureInputs;
class TForm1;
class StreamOperations;

class TForm0 : public ui::AuxForm {
    Q_OBJECT
public:
    explicit TForm0(SharedState& state, QWidget* parent = nullptr);
    ~TForm0() override;

    ui::ImageView *Image1, *Image2, *Image3, *Image4;
    ui::Button *Button5, *Button7, *Button12;
    ui::CheckBox *CheckBox1;
    ui::CheckBox *FromSpectrum;  // "From spectrum": the blind scan searches the registered curve's carriers
    ui::Label *Label2, *Label1;
    ui::Edit *Edit1;
    ui::Button *Button3;
    ui::CheckBox *CheckBox8, *CheckBox10, *RF, *CheckBox11, *CheckBox12, *CheckBox13;
    ui::Button *Button2;
    ui::SpinEdit *SpinEdit1, *SpinEdit3, *SpinEdit4, *SpinEdit5, *SpinEdit6;
    ui::TrackBar *TrackBar2;
    ui::Shape *Shape1, *Shape2, *Shape3;
    ui::Memo *Memo1, *Memo2;
    ui::Panel *Panel1;
    ui::WebBrowser *WebBrowser1;
    ui::Edit *Edit22;
    ui::Button *Button47;
    // Hidden helpers: "Clean" frame and "Paint" buttons, and the controls whose events run them.
    ui::Button *Button1, *Button4;
    ui::ComboBox *ComboBox1;
    ui::CheckBox *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox6;
    ui::SpinEdit *SpinEdit2;
    // The analyser's controls (handled by the spectrum analyser controller): hold traces, the number of
    // sweeps their average takes, the live sweep and its number of sweeps (0 = until unchecked).
    ui::CheckBox *MaxHold, *MinHold, *AvgHold, *Live;
    ui::SpinEdit *AvgSweeps, *LiveSweeps;

    ui::PopupMenu* PopupMenu1;
    // "Clean": a blank picture
    void cleanPicture();

    QAction *JumptoFrequency1, *FeedReport1, *DynamicSpectrum1, *TunetoFrequency1, *SetOptions1, *StopProces1;
    // The analyser's popup items.
    QAction *MarkerHere1, *Peak1, *NextPeakLeft1, *NextPeakRight1, *ClearMarkers1, *WholeBand1, *ClearHold1,
        *SaveTrace1;

    // --- spectrum: frame, painter, threshold, layout, save (defined in src/spectrum/TForm0_painter.cpp)
    TForm1* Form1 = nullptr;               // the main window; set before connectSpectrumHandlers()
    SpectrumContext* Spectrum = nullptr;
    StreamOperations* Stream = nullptr;    // the transport-stream area ("Tune to Frequency" records); set by the program
    void connectSpectrumHandlers();
    void Button1Click();                   // "Clean": frame, grid, labels when CleanBeforePaint is set
    void Button4Click();                   // "Paint" of PaintPol
    void Paint0Click();                    // paint what "H" / "V" show
    void TrackBar2Change();
    void FormResize();
    void Button12Click();                  // "Autosize"
    void Image1MouseMove(int x, int y);
    void Button3Click();                   // "Save": graphic spectrum and .rfs file
    void Button7Click();                   // " STOP" of the blind scan
    void Button2Click();                   // "CleanTransp"
    // The found-carrier table was emptied: the picture is drawn again without the carriers' marks.
    void repaintWithoutMarks();
    // A blind scan starts its sweep of a polarization: that polarization's curve is painted (over the
    // picture), so that the per-column levels the sweep reads are its own and not the last painted.
    void paintSweptPolarization(int32_t polarization);
    void Button47Click();                  // "GO" of the map browser
    void SpinEdit1DblClick();              // top of the level scale := the auto-scaled top
    void SpinEdit3DblClick();              // the same into the bottom edit
    void Memo1Click();                     // hide the clicked report list
    void Memo2Click();
    void Panel1Click();                    // hide the browser panel
    void SpinEdit4DblClick();              // view start := last registered frequency
    void SpinEdit5DblClick();              // view end := last registered frequency
    FrameInput spectrumFrameInput() const;
    PaintInput spectrumPaintInput(int32_t polarization) const;
    // --- end spectrum

    // --- blindscan: scan, stop, transponder lists (defined in src/blindscan/TForm0_blindscan.cpp)
private:
    std::unique_ptr<BlindScanState> blindScan_;
public:
    BlindScanState& BlindScan;
    void connectBlindscanHandlers();
    void Button5Click();                   // "Blindscan"
    // " STOP" is Button7Click of the spectrum block above.
    // The transponder-list steps of "Save" (Button3Click): list, receiver tables, comparison,
    // previous list and save dialog; then, after the spectrum files, the picture and "Clean".
    // False when the command must end (the error was shown).
    bool saveTransponderListSteps();
    bool saveTransponderListPicture();
    // What the list picture is drawn from: texts of the main window, the spectrum's colours, pictures.
    ListPictureInputs listPictureInputs(TForm1& f1);
    // The main window's "  MHz x0.1" (CheckBox31Click), "Step" and "Band" (SpinEdit10Change,
    // SpinEdit11Change): scan factor, box colours and this window's band marker Shape3.
    void mainCheckBox31Click();
    void mainSpinEdit10Change();
    void mainSpinEdit11Change();
    // Puts the remembered "Band" and "Step" values back into the main window's boxes (start-up and
    // every registration).
    void restoreScanBoxes();
    // --- end blindscan

    // --- spectrum-window commands: the mouse and PopupMenu1 (defined in src/blindscan/TForm0_commands.cpp)
    void connectCommandHandlers();
    void Image1Click();                    // "Jump to Frequency"
    void Image1DblClick();                 // "Feed Report" at the clicked frequency
    void DynamicSpectrum1Click();
    void TunetoFrequency1Click();
    void SetOptions1Click();
    void StopProces1Click();               // "Go to Finish"
    // The feed report's run (its controller's named operation; set by the program).
    std::function<void()> runFeedReport;
    // --- end spectrum-window commands

protected:
    void storePlace() override;
    void fitToClient() override;
    bool eventFilter(QObject* watched, QEvent* e) override;  // spectrum: double-clicks of the range edits

private:
    void applyPaintResult(const PaintResult& r);
    void takeTopLevel(QSpinBox* edit);  // SpinEdit1DblClick / SpinEdit3DblClick
    // Whether an image pixel is on the plot, where the cursor readout knows its frequency.
    bool onPlot(int x, int y) const;
    // Runs a popup command that needs the frequency under the mouse, or says why it cannot.
    void runAtMouseFrequency(void (TForm0::*command)());
    bool resizing_ = false;
    bool popupOnPlot_ = false;  // the popup menu was opened over the plot
};
