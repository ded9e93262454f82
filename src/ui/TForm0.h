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

#include "ui/FormBase.h"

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
    QAction *JumptoFrequency1, *FeedReport1, *DynamicSpectrum1, *TunetoFrequency1, *SetOptions1, *StopProces1;
    // The analyser's popup items.
    QAction *MarkerHere1, *Peak1, *NextPeakLeft1, *NextPeakRight1, *ClearMarkers1, *WholeBand1, *ClearHold1,
        *SaveTrace1;

    // Painting and placing what the spectrum window's controller hands over (the handlers are the
    // controllers': spectrum/SpectrumWindowController, blindscan/BlindScanController).
    // The scale edits after a paint: top and bottom level (dB below 0 dBm) and the step (kHz), without
    // running their handlers.
    void showScale(int32_t topDb, int32_t bottomDb, int32_t stepKhz);
    void showStep(int32_t stepKhz);
    void showThresholdRange(int minimum, int maximum);  // TrackBar2's range, without running its handler
    // The controls over the margins follow the plot's edges (pixels) in a client area `clientWidth` wide.
    void placeScaleControls(int plotLeft, int plotTop, int plotRight, int plotBottom, int clientWidth);
    // The cursor readout beside the mouse at (x, y), in the inverse of the background; left of the mouse
    // near the right edge.
    void showCursorReadout(const QString& text, int x, int y, const QColor& background, bool leftOfMouse);
protected:
    void storePlace() override;
    void fitToClient() override;

private:
    void buildTopMargin();
    void buildScaleAndThreshold();
    void buildPopupMenu();
};
