// The blind scan and the spectrum window's commands: "Blindscan" with its STOP, the main window's scan
// boxes, the transponder-list steps of "Save", and the mouse and popup commands on the plot (jump,
// feed report, dynamic spectrum, tune to frequency, options, go to finish). Owns the scan's state
// (BlindScanState) and is the host of the core session BlindScanSession.
//
// Controls and handlers:
//   Button5 "Blindscan"                       -> Button5Click
//   Button7 " STOP"                           -> Button7Click
//   spectrum window closing                   -> FormClose (the scan stops)
//   main window CheckBox31 "  MHz x0.1"       -> mainCheckBox31Click
//   main window SpinEdit10 "Step"             -> mainSpinEdit10Change
//   main window SpinEdit11 "Band"             -> mainSpinEdit11Change
//   Image1 / Image2 click on the plot         -> Image1Click         (popup "Jump to Frequency")
//   Image1 / Image2 double click on the plot  -> Image1DblClick      (popup "Feed Report")
//   popup "Dynamic Spectrum"                  -> DynamicSpectrum1Click
//   popup "Tune to Frequency"                 -> TunetoFrequency1Click
//   popup "Set Options"                       -> SetOptions1Click
//   popup "Go to Finish"                      -> StopProces1Click
//   ("Save" of the spectrum window runs saveTransponderListSteps and saveTransponderListPicture,
//    its "CleanTransp" clearFoundTable.)
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "blindscan/BlindScanState.h"

class Clock;
class SpectrumWindowOperations;
class StreamOperations;
class TForm0;
class TForm1;
class TunerDevice;
struct ListPictureInputs;
struct SharedState;
struct SpectrumContext;

class BlindScanController : public QObject {
    Q_OBJECT
public:
    // The actions of other areas the commands chain (until those areas have controllers, the program
    // wires them to the main window's handlers).
    struct Links {
        std::function<void()> feedReport;       // "Feed Report" at TransponderFreqKhz
        std::function<void()> dynamicSpectrum;  // "Dynamical": the dynamic spectrum around it
        std::function<void()> stopSearch;       // tuning: "Stop Search"
        std::function<void()> getLock;          // tuning: "Get Lock"
        std::function<bool()> locked;           // tuning: the lock lamp shows a lock
    };
    // Connects the spectrum window's scan and command controls and the main window's scan boxes (once,
    // here) and hands the spectrum's arrays and plot to the scan. `painting`: the spectrum window's
    // painting; `stream`: the transport-stream area ("Tune to Frequency" records and reports).
    BlindScanController(TForm0& window, TForm1& mainWindow, SharedState& state, SpectrumContext& spectrum,
                        SpectrumWindowOperations& painting, StreamOperations& stream, TunerDevice& tuner, Clock& clock,
                        Links links);
    ~BlindScanController() override;

    BlindScanState& scan() { return scan_; }
    // The scan reads the spectrum window's painted curve, plot and arrays (again, after a test replaced them).
    void useSpectrumWindow();

    void Button5Click();            // "Blindscan"
    void Button7Click();            // " STOP"
    void FormClose();               // the spectrum window closes: the scan stops
    void mainCheckBox31Click();     // "  MHz x0.1": scan factor, box colours, band marker
    void mainSpinEdit10Change();    // "Step": band marker, remembered step
    void mainSpinEdit11Change();    // "Band": band marker, remembered band

    void Image1Click();             // "Jump to Frequency"
    void Image1DblClick();          // "Feed Report" at the clicked frequency
    void DynamicSpectrum1Click();   // "Dynamic Spectrum"
    void TunetoFrequency1Click();   // "Tune to Frequency"
    void SetOptions1Click();        // "Set Options"
    void StopProces1Click();        // "Go to Finish"

    // Named operations. The remembered "Band" and "Step" go back into the main window's boxes (start-up
    // and every registration); values >= 0 are remembered first.
    void restoreScanBoxes(int32_t bandMhz = -1, int32_t stepMsps = -1);
    // The transponder-list steps of "Save": list, receiver tables, comparison, previous list and save
    // dialog; then, after the spectrum files, the picture and "Clean". False when "Save" must end (the
    // error was shown).
    bool saveTransponderListSteps();
    bool saveTransponderListPicture();
    // The found-carrier table is emptied ("CleanTransp"; "Clean" with "Transp. " after "Save"): its
    // count shows " K=0" and the picture is drawn again without the carriers' marks.
    void clearFoundTable();
    // What the list picture is drawn from: texts of the main window, the spectrum's colours, pictures.
    ListPictureInputs listPictureInputs() const;

private:
    class ScanHost;
    void connectCommands();
    // Whether an image pixel is on the plot, where the cursor readout knows its frequency.
    bool onPlot(int x, int y) const;
    // Runs a popup command that needs the frequency under the mouse, or says why it cannot.
    void runAtMouseFrequency(void (BlindScanController::*command)());
    MarkColors markColorsOf(int pol) const;  // a carrier's mark of a polarization: the main window's colours
    // Image1DblClick's accepted result on the plot: the carrier's mark and its label in table row `row`.
    void markFeedCarrier(int row, int paintPol, const MarkPlot& plot);
    void announce(const QString& text, bool wait);

    TForm0& f0_;
    TForm1& f1_;
    SharedState& s_;
    SpectrumContext& sp_;
    SpectrumWindowOperations& painting_;
    StreamOperations& stream_;
    Clock& clock_;
    Links links_;
    BlindScanState scan_;
    bool popupOnPlot_ = false;  // the popup menu was opened over the plot
};
