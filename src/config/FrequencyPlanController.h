// The frequency plan of the main window: the seven edits of the group " Frequency, MHz   ", the band
// presets and the polarization selector, whose choice the DiSEqC switches follow.
//
// Controls and handlers (main window, TForm1):
//   Edit9, Edit10, Edit11, Edit25, Edit26, Edit13, Edit14   LO1, LO2, band switch, band edges,
//                                       registration range -> Edit13KeyPress (Enter applies the plan)
//   Button45   "Apply"                  -> Button45Click   the plan and the minimal level
//   ComboBox7  band list                -> ComboBox7Click  a band preset's seven values
//   ComboBox1  polarization list        -> ComboBox1Change the H/V boxes, Get-Lock list, switches, tag
//   ComboBox2, ComboBox3 (switches), RadioButton1/2 (cascade order)   -> ComboBox1Change
//   CheckBox4  "V"                      -> CheckBox4Click
//   CheckBox5  "H"                      -> CheckBox5Click
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "config/FrequencyPlan.h"

class QCheckBox;
class SpectrumWindowOperations;
class TForm1;
struct SharedState;

class FrequencyPlanController : public QObject {
    Q_OBJECT
public:
    // `spectrumWindow`: where an applied plan's registration range is shown (null: a window test
    // without it); `planApplied`: what "Apply" runs after the plan (the registration area repaints the
    // registered range of the new band), may be empty. Connects the controls (once, here).
    FrequencyPlanController(TForm1& form, SharedState& state, SpectrumWindowOperations* spectrumWindow,
                            std::function<void()> planApplied);

    void Edit13Change();            // the plan from the seven edits (also what Enter in one of them runs)
    void Edit13KeyPress(int key);   // any of the seven edits: red caption while typing, Enter applies
    void Button45Click();           // "Apply"
    void ComboBox7Click();          // band list
    void ComboBox1Change();         // polarization list (also ComboBox2, ComboBox3, RadioButton1/2)
    void CheckBox4Click();          // "V"
    void CheckBox5Click();          // "H"

    // Named operations for the other areas.
    // A computed plan into the shared state (start-up: the settings' values).
    void applyPlan(const FrequencyPlan& plan);
    // The settings' plan values, which band row 0 ("Custom ") restores.
    void setStoredPlan(const FrequencyPlanInput& input) { storedPlan_ = input; }
    const FrequencyPlanInput& storedPlan() const { return storedPlan_; }
    // The polarization list's choice applied: the H/V boxes and the Get-Lock list follow, the switches
    // are sent, the file-name tag is rebuilt (what the list's handler does).
    void applyPolarization() { ComboBox1Change(); }
    // The transponder list's pick: the box of `vertical` is checked and, when it was not, its handler runs.
    void selectPolarizationBox(bool vertical);
    // The frequency's file-name tag ("11034_H") from the transponder frequency and the list; the H/V
    // boxes follow the list.
    void rebuildFreqTag();

Q_SIGNALS:
    // The polarization list's handler has run, with the list's item text: the DiSEqC switches follow it
    // (the dish area sends them in the cascade order).
    void polarizationApplied(const QString& polarizationItemText);

private:
    void connectControls();
    void syncPolarizationBoxes(bool vertical);
    void polarizationBoxClicked(QCheckBox* clicked, QCheckBox* other);
    void showEditTexts(const FrequencyEditTexts& texts);

    TForm1& f_;
    SharedState& s_;
    SpectrumWindowOperations* spectrumWindow_;
    std::function<void()> planApplied_;
    FrequencyPlanInput storedPlan_;
    std::optional<FrequencyEditTexts> appliedPlanTexts_;  // the edits' texts of the plan in use (Apply)
};
