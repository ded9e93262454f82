// The spectrum window's own handlers: frame, painting, threshold line, resize and autosize, cursor
// readout, "Save", "CleanTransp", the scale edits' double clicks and the hidden panes. Owns their state;
// the window (TForm0) holds the controls and places them, the painting itself is the spectrum core's.
//
// Controls and handlers:
//   Button1 (hidden "Clean")                              -> Button1Click
//   Button4 (hidden "Paint"), CheckBox3, ComboBox1,
//     CheckBox2, CheckBox6, SpinEdit2 (hidden)            -> Button4Click
//   CheckBox4 (hidden)                                    -> CheckBox4Click (CleanBeforePaint)
//   TrackBar2 "Set threshold of scan"                     -> TrackBar2Change
//   window resized                                        -> FormResize
//   Button12 "Autosize"                                   -> Button12Click
//   Image1, Image2 mouse moves                            -> Image1MouseMove
//   Image2 click                                          -> Image2Click (hides the overlay)
//   Button3 "Save"                                        -> Button3Click
//   Button2 "CleanTransp"                                 -> Button2Click
//   Button47 "GO" (map browser)                           -> Button47Click
//   SpinEdit1 / SpinEdit3 double click                    -> SpinEdit1DblClick / SpinEdit3DblClick
//   SpinEdit4 / SpinEdit5 double click                    -> SpinEdit4DblClick / SpinEdit5DblClick
//   Memo1, Memo2, Panel1 click                            -> Memo1Click, Memo2Click, Panel1Click
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "spectrum/SpectrumWindowOperations.h"

class Clock;
class QSpinBox;
class TForm0;
class TForm1;
struct FrameInput;
struct PaintInput;
struct PaintResult;
struct SharedState;
struct SpectrumContext;

class SpectrumWindowController : public QObject, public SpectrumWindowOperations {
    Q_OBJECT
public:
    // What the window's commands take from other areas.
    struct Links {
        std::function<void()> paintHr;          // "Paint HR": an HR spectrum on show is repainted by its area
        std::function<bool()> saveListSteps;    // the blind scan's list steps of "Save" (false: the save ends)
        std::function<void()> saveListPicture;  // its list picture and "Clean" after the spectrum files
        std::function<void(int32_t, int32_t)> restoreScanBoxes;  // the blind scan's "Band" / "Step" (-1: remembered)
        std::function<void()> clearFoundTable;  // "CleanTransp": the blind scan empties its found-carrier table
    };
    // Connects the spectrum window's controls (once, here). `mainWindow`: the main window, whose LO,
    // noise and option controls the painter reads.
    SpectrumWindowController(TForm0& window, TForm1& mainWindow, SharedState& state, SpectrumContext& spectrum,
                             Clock& clock, Links links);

    void Button1Click();        // "Clean": frame, grid, labels when CleanBeforePaint is set
    void Button4Click();        // "Paint" of PaintPol
    void Paint0Click();         // paint what "H" / "V" show
    void CheckBox4Click();      // the next paint starts from a fresh frame
    void TrackBar2Change();     // "Set threshold of scan"
    void FormResize();
    void Button12Click();       // "Autosize"
    void Image1MouseMove(int x, int y);
    void Image2Click();         // the overlay hides
    void Button3Click();        // "Save": list, graphic spectrum, .rfs file, list picture
    void Button2Click();        // "CleanTransp"
    void Button47Click();       // "GO" of the map browser
    void SpinEdit1DblClick();   // top of the level scale := the auto-scaled top
    void SpinEdit3DblClick();   // the same into the bottom edit
    void SpinEdit4DblClick();   // view start := last registered frequency
    void SpinEdit5DblClick();   // view end := last registered frequency
    void Memo1Click();          // hide the clicked report list
    void Memo2Click();
    void Panel1Click();         // hide the browser panel

    // What the painter is given for a polarization (0 H/L, 1 V/R): frame, plan, options, the carriers' marks.
    FrameInput spectrumFrameInput() const;
    PaintInput spectrumPaintInput(int32_t polarization) const;

    // SpectrumWindowOperations
    void cleanFrame() override { Button1Click(); }
    void paintShown() override { Paint0Click(); }
    void cleanPicture() override;
    void showPlan(int32_t regStartMhz, int32_t regStopMhz) override;
    void repaintWithoutMarks() override;
    void paintSweptPolarization(int32_t polarization) override;
    void restoreScanBoxes() override;
    void restoreScanBoxes(int32_t bandMhz, int32_t stepMsps) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;  // double clicks of the scale edits' fields

private:
    void applyPaintResult(const PaintResult& r);
    void takeTopLevel(QSpinBox* edit);  // SpinEdit1DblClick / SpinEdit3DblClick
    void saveGraphicSpectrum(const QString& folder, const QString& base);
    void saveRfSpectrum(const QString& folder, const QString& base);

    TForm0& f0_;
    TForm1& f1_;
    SharedState& s_;
    SpectrumContext& sp_;
    Clock& clock_;
    Links links_;
    bool resizing_ = false;  // FormResize's own resize does not run it again
};
