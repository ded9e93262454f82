// Frequency-plan handlers of the main window: the seven edits of " Frequency, MHz ", the band
// presets and the polarization selector with the DiSEqC switch commands it sends.
#include <QPalette>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/FrequencyPlan.h"
#include "config/StartupText.h"
#include "spectrum/SpectrumContext.h"
#include "spectrum/SpectrumWindowOperations.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
void setCaptionColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}
}  // namespace

void TForm1::applyFrequencyPlan(const FrequencyPlan& plan) {
    SharedState& s = state_;
    s.Lo1Khz = plan.Lo1Khz;
    s.Lo2Khz = plan.Lo2Khz;
    s.FswapMhz = plan.FswapMhz;
    s.BandMinMhz = plan.BandMinMhz;
    s.BandMaxMhz = plan.BandMaxMhz;
    s.RegStartMhz = plan.RegStartMhz;
    s.RegStopMhz = plan.RegStopMhz;
    s.PlanMirrored = plan.Mirrored;
    s.VirtualShiftMhz = plan.VirtualShiftMhz;
    s.LibLof1Khz = plan.LibLof1Khz;
    s.LibLof2Khz = plan.LibLof2Khz;
    s.LibLofSwMhz = plan.LibLofSwMhz;
    s.RegStartOffsetMhz = plan.RegStartOffsetMhz;
    s.RegStopOffsetMhz = plan.RegStopOffsetMhz;
    s.VirtStartMhz = plan.VirtStartMhz;
    s.VirtStopMhz = plan.VirtStopMhz;
    s.TuneLof1Khz = plan.TuneLof1Khz;
    s.TuneLof2Khz = plan.TuneLof2Khz;
    s.TuneLofSwKhz = plan.TuneLofSwKhz;
    // The tripled search range of the cursor readout only makes sense for a single-oscillator LNB.
    CheckBox54->setEnabled(plan.ExpandEnabled);
    if (!plan.ExpandEnabled) {
        s.ExpandRxBand = false;
        CheckBox54->setChecked(false);
        CheckBox54->setPalette(QPalette());
    }
}

void TForm1::Edit13Change() {
    setCaptionColour(GroupBox6, Qt::black);
    FrequencyEditTexts texts{Edit9->text(),  Edit10->text(), Edit11->text(), Edit25->text(),
                             Edit26->text(), Edit13->text(), Edit14->text()};
    // A value that is no whole number ("97x0") is refused: the edits show the plan in use again.
    if (appliedPlanTexts_) {
        const QStringList refused = notNumberPlanFields(texts);
        if (!refused.isEmpty()) {
            setStatus(refusedPlanStatus(refused));
            Edit9->setText(appliedPlanTexts_->Edit9);
            Edit10->setText(appliedPlanTexts_->Edit10);
            Edit11->setText(appliedPlanTexts_->Edit11);
            Edit25->setText(appliedPlanTexts_->Edit25);
            Edit26->setText(appliedPlanTexts_->Edit26);
            Edit13->setText(appliedPlanTexts_->Edit13);
            Edit14->setText(appliedPlanTexts_->Edit14);
            return;
        }
    }
    const FrequencyPlan plan = computeFrequencyPlan(texts);
    // The registration range, for a mirrored plan the band edges, and values that were out of range
    // are rewritten.
    Edit9->setText(texts.Edit9);
    Edit10->setText(texts.Edit10);
    Edit11->setText(texts.Edit11);
    Edit25->setText(texts.Edit25);
    Edit26->setText(texts.Edit26);
    Edit13->setText(texts.Edit13);
    Edit14->setText(texts.Edit14);
    applyFrequencyPlan(plan);
    appliedPlanTexts_ = texts;
    if (!plan.Clamped.isEmpty()) setStatus(clampedPlanStatus(plan.Clamped, parseFrequencyEdits(texts)));
    if (Form0) {
        Form0->setEnabled(true);
        Form0->SpinEdit4->setValue(state_.RegStartMhz);
        Form0->SpinEdit5->setValue(state_.RegStopMhz);
        Form0->TrackBar2->setValue(652);
        if (SpectrumWindow) SpectrumWindow->cleanPicture();
        else Form0->cleanPicture();
        Form0->Image1->show();
        Form0->show();
        Form0->update();
    }
}

void TForm1::Edit13KeyPress(int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    setCaptionColour(GroupBox6, enter ? Qt::black : Qt::red);
    if (enter) Edit13Change();
}

void TForm1::Button45Click() {
    Edit13Change();
    // The registered range of the new band painted (the registration area's operation).
    if (SpectrumData.RepaintRegistered) SpectrumData.RepaintRegistered();
}

void TForm1::ComboBox7Click() {
    CheckBox30->setChecked(false);
    CheckBox30->setEnabled(true);
    CheckBox2->setChecked(false);
    const int row = ComboBox7->currentIndex();
    if (row == 3) Button34->show();
    state_.Found.reset();
    if (Form0) Form0->Label2->setText(" K=0");
    if (const auto texts = bandPresetTexts(row, storedPlan)) {
        Edit25->setText(texts->Edit25);
        Edit26->setText(texts->Edit26);
        Edit9->setText(texts->Edit9);
        Edit10->setText(texts->Edit10);
        Edit11->setText(texts->Edit11);
        Edit13->setText(texts->Edit13);
        Edit14->setText(texts->Edit14);
    }
    if (Form0) Form0->setEnabled(true);
    Edit13Change();
    if (Form0) Form0->Image1->show();
}

void TForm1::ComboBox1Change() {
    const bool vertical = ComboBox1->currentIndex() == 1;
    syncPolarizationBoxes(vertical);
    ComboBox8->setCurrentIndex(vertical ? 1 : 0);
    // The DiSEqC switches follow (the dish area sends them in the order of the cascade).
    Q_EMIT polarizationApplied(ComboBox1->currentText());
    rebuildFreqTag();
}

void TForm1::rebuildFreqTag() {
    state_.FreqTag = freqTag(state_.TransponderFreqKhz, ComboBox1->currentIndex());
    syncPolarizationBoxes(ComboBox1->currentIndex() == 1);
}

// The H and V boxes mirror the polarization list; their own handlers must not run for it.
void TForm1::syncPolarizationBoxes(bool vertical) {
    const QSignalBlocker blockV(CheckBox4), blockH(CheckBox5);
    CheckBox4->setChecked(vertical);
    CheckBox5->setChecked(!vertical);
}

// V and H boxes: exactly one stays checked; the polarization list follows and its handler runs.
void TForm1::CheckBox4Click() { polarizationBoxClicked(CheckBox4, CheckBox5); }
void TForm1::CheckBox5Click() { polarizationBoxClicked(CheckBox5, CheckBox4); }

void TForm1::polarizationBoxClicked(QCheckBox* clicked, QCheckBox* other) {
    {
        const QSignalBlocker block(other);
        other->setChecked(!clicked->isChecked());
    }
    ComboBox1->setCurrentIndex(CheckBox4->isChecked() ? 1 : 0);
    ComboBox1Change();
}

void TForm1::connectFrequencyPlanHandlers() {
    for (ui::Edit* e : {Edit9, Edit10, Edit11, Edit25, Edit26, Edit13, Edit14})
        connect(e, &ui::Edit::keyPress, this, [this](int key, const QString&) { Edit13KeyPress(key); });
    connect(Button45, &QPushButton::clicked, this, [this] { Button45Click(); });
    connect(ComboBox7, &QComboBox::activated, this, [this](int) { ComboBox7Click(); });
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3})
        connect(c, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    for (QRadioButton* r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { ComboBox1Change(); });
    connect(CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    connect(CheckBox5, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
}
