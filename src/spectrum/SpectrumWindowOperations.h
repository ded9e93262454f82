// What other areas may ask of the spectrum window: its painting, and the blind scan's "Band" and
// "Step" boxes that follow the painted spectrum. The spectrum window's controller implements it; the
// program hands it to the areas whose commands need it.
#pragma once

#include <cstdint>

class SpectrumWindowOperations {
public:
    virtual ~SpectrumWindowOperations() = default;
    // "Clean": a fresh frame with grid and labels, when the arrays ask for one (CleanBeforePaint).
    virtual void cleanFrame() = 0;
    // Paints what "H" / "V" show (an HR spectrum on show from its own levels).
    virtual void paintShown() = 0;
    // A blank picture: a fresh frame with grid and labels (as "Clean", when CleanBeforePaint is set).
    virtual void cleanPicture() = 0;
    // A frequency plan was applied: the window is enabled and shown (not raised), its range edits show
    // the registration range (MHz), the threshold slider is at its default and the picture is blank.
    virtual void showPlan(int32_t regStartMhz, int32_t regStopMhz) = 0;
    // The found-carrier table was emptied: the picture is drawn again without the carriers' marks.
    virtual void repaintWithoutMarks() = 0;
    // A blind scan starts its sweep of a polarization (0 H/L, 1 V/R): that polarization's curve is
    // painted over the picture, so that the per-column levels the sweep reads are its own.
    virtual void paintSweptPolarization(int32_t polarization) = 0;
    // The remembered "Band" and "Step" of the blind scan go back into the main window's boxes
    // (every registration); with values, they are remembered first (start-up, from the settings).
    virtual void restoreScanBoxes() = 0;
    virtual void restoreScanBoxes(int32_t bandMhz, int32_t stepMsps) = 0;
};
