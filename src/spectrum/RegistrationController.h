// The registration area: the RF spectrum's registration, its file and standard, the display style
// and the HR spectrum, all on the main window; the spectrum window (TForm0) is where they draw.
//
// Controls and their handlers:
//   main window (TForm1)
//     Button38 "  Spectrum   "              Button38Click (with RadioGroup1 "dF": the HR stages
//                                           hrFirstStage / hrSecondStage around it)
//     Button66 "   STOP  "                  Button66Click
//     RadioGroup1 (frequency step), RadioGroup2 (HR smoothing)   RadioGroup1Click
//     CheckBox19 "Min level RF", Button15 "Paint "                CheckBox19Click
//     Button14 "Load"                       Button14Click
//     Button17 "Standard"                   Button17Click
//     Edit20 (analysis threshold)           Edit20Change
//     GroupBox9 " Tuning / Style  "         GroupBox9Click (shows the option panel Panel2)
//     GroupBox13 " Style / Tuning  "        GroupBox13Click (hides it)
//     Button25 "\"Paper diagram\""          Button25Click
//     Button26 "\"Oscillograph\""           Button26Click
//     Button20..24, Button29..31 (colours)  pickSpectrumColor
//     CheckBox8 "Sidebar", CheckBox6 "Potting"   exclude each other (connectControls)
//     CheckBox52 (HR symbol-rate limits)    CheckBox52Click
//     Button67 "Paint HR"                   Button67Click
//     Button68 "Clean HR"                   Button68Click
//
// The registration and the HR walk are core sessions (RegistrationSession, HrWalkSession); this
// controller is their host. What it needs of other areas comes through Links (wired by Program).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class Clock;
class MeterOperations;
class QTextStream;
class TForm0;
class TForm1;
class TunerDevice;
struct FeedReportData;
struct IqWorkspace;
struct HrGeometry;
struct HrWalkRequest;
struct HrWalkResult;
struct RegistrationParams;
struct RegistrationResult;
struct SharedState;
struct SpectrumContext;

class RegistrationController : public QObject {
    Q_OBJECT
public:
    // Other areas' operations. An unset one is skipped (a window test without that area).
    struct Links {
        // The spectrum window's "Clean" frame (grid and labels when CleanBeforePaint is set).
        std::function<void()> cleanSpectrum;
        // The spectrum window paints what "H" / "V" show.
        std::function<void()> paintSpectrum;
        // The blind scan's "Band" and "Step" boxes get their remembered values back.
        std::function<void()> restoreScanBoxes;
        // The frequency plan's "Apply" (the band of a loaded file).
        std::function<void()> applyBand;
        // The feed report's IQ tables and buffer, its geometry table made at first use: the HR walk
        // captures every new carrier's constellation on them. Unset: no capture.
        std::function<IqWorkspace()> iqWorkspace;
    };

    // `spectrumWindow` may be null (a main-window test without it): nothing is drawn then. `meters`:
    // the meters' tick stops while the registration reads the tuner (the tuning area). Connects
    // the controls, and offers "Paint HR" and the repaint of the registered range through the
    // spectrum context (its PaintHr and RepaintRegistered) to the spectrum window and the frequency plan.
    RegistrationController(TForm1& form, TForm0* spectrumWindow, SharedState& state, SpectrumContext& spectrum,
                           TunerDevice& tuner, Clock& clock, MeterOperations& meters, Links links);
    ~RegistrationController() override;

    void Button38Click();    // "  Spectrum   "
    void Button66Click();    // "   STOP  "
    void RadioGroup1Click(); // frequency step (RadioGroup1) and HR smoothing (RadioGroup2)
    void CheckBox19Click();  // "Min level RF" and "Paint ": copy the registered range and paint
    void Button14Click();    // "Load"
    void Button17Click();    // "Standard"
    void Edit20Change();     // analysis threshold
    void GroupBox9Click();   // " Tuning / Style  ": shows the option panel Panel2 over the tuning group
    void GroupBox13Click();  // " Style / Tuning  ": hides it again
    void Button25Click();    // "\"Paper diagram\""
    void Button26Click();    // "\"Oscillograph\""
    void pickSpectrumColor(int button);  // Button20..24, 29..31: the colour dialog for one colour
    void CheckBox52Click();  // symbol-rate limits of the HR column searches
    void Button67Click();    // "Paint HR"
    void Button68Click();    // "Clean HR"

    // Named operations for the other areas.
    // The frequency step's item `item` chosen as a click chooses it (start-up picks "dF").
    void selectFrequencyStep(int item);
    // The registered range copied to the view and painted (the band was applied).
    void repaintRegistered() { CheckBox19Click(); }
    // The spectrum arrays at the noise level of Edit6 with the settings' reference spectrum.
    void resetSpectrumArrays(const std::vector<float>& reference);
    // The reference spectrum shown (start-up).
    void copyReferenceToDisplay();
    // The reference spectrum as the settings file keeps it.
    std::vector<float> referenceSpectrum() const;
    // `dump spectrum H|V`: one "MHz level" pair a line; `dump hr`: the levels of the columns under
    // the carriers, then the found carriers.
    QString dumpSpectrum(const QStringList& args, QTextStream& out);
    QString dumpHr(const QStringList& args, QTextStream& out);

private:
    class RegistrationWindow;
    class HrWalkWindow;

    void connectControls();
    RegistrationParams registrationParams();
    void showRegistrationEnd(const RegistrationResult& r);
    void hrFirstStage(RegistrationParams& p);  // before the guide registration of "dF"
    void hrSecondStage();                      // after it: the column walk
    HrWalkRequest hrWalkRequest(const HrGeometry& g);
    void drawHrWalkEnd(const HrWalkResult& r, const HrGeometry& g, int64_t startMs);
    void flashStatus();
    void call(const std::function<void()>& link) const {
        if (link) link();
    }

    TForm1& form_;
    TForm0* spectrumWindow_;
    SharedState& state_;
    SpectrumContext& sp_;
    TunerDevice& tuner_;
    Clock& clock_;
    MeterOperations& meters_;
    Links links_;
};
