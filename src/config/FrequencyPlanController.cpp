// The frequency plan's handlers (see FrequencyPlanController.h).
#include "config/FrequencyPlanController.h"

#include "spectrum/SpectrumWindowOperations.h"

#include <QPalette>
#include <QSignalBlocker>
#include <utility>

#include "app/SharedState.h"
#include "config/CodeTables.h"
#include "config/StartupText.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
void setCaptionColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}
}  // namespace

FrequencyPlanController::FrequencyPlanController(TForm1& form, SharedState& state,
                                                 SpectrumWindowOperations* spectrumWindow,
                                                 std::function<void()> planApplied)
    : f_(form), s_(state), spectrumWindow_(spectrumWindow), planApplied_(std::move(planApplied)) {
    connectControls();
}

void FrequencyPlanController::connectControls() {
    TForm1& f = f_;
    for (ui::Edit* e : {f.Edit9, f.Edit10, f.Edit11, f.Edit25, f.Edit26, f.Edit13, f.Edit14})
        connect(e, &ui::Edit::keyPress, this, [this](int key, const QString&) { Edit13KeyPress(key); });
    connect(f.Button45, &QPushButton::clicked, this, [this] { Button45Click(); });
    connect(f.ComboBox7, &QComboBox::activated, this, [this](int) { ComboBox7Click(); });
    for (QComboBox* c : {f.ComboBox1, f.ComboBox2, f.ComboBox3})
        connect(c, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    for (QRadioButton* r : {f.RadioButton1, f.RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { ComboBox1Change(); });
    connect(f.CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    connect(f.CheckBox5, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
}

void FrequencyPlanController::applyPlan(const FrequencyPlan& plan) {
    SharedState& s = s_;
    s.Plan = plan;
    // Tuning starts from the plan's library oscillators (searches and the LO correction change them).
    s.Tuning.Lofs = {plan.TuneLof1Khz, plan.TuneLof2Khz, plan.TuneLofSwKhz};
    // The tripled search range of the cursor readout only makes sense for a single-oscillator LNB.
    f_.CheckBox54->setEnabled(plan.ExpandEnabled);
    if (!plan.ExpandEnabled) {
        s.ExpandRxBand = false;
        f_.CheckBox54->setChecked(false);
        f_.CheckBox54->setPalette(QPalette());
    }
}

void FrequencyPlanController::showEditTexts(const FrequencyEditTexts& texts) {
    f_.Edit9->setText(texts.lo1);
    f_.Edit10->setText(texts.lo2);
    f_.Edit11->setText(texts.fswapMhz);
    f_.Edit25->setText(texts.bandMinMhz);
    f_.Edit26->setText(texts.bandMaxMhz);
    f_.Edit13->setText(texts.regStartMhz);
    f_.Edit14->setText(texts.regStopMhz);
}

void FrequencyPlanController::Edit13Change() {
    TForm1& f = f_;
    setCaptionColour(f.GroupBox6, Qt::black);
    FrequencyEditTexts texts{f.Edit9->text(),  f.Edit10->text(), f.Edit11->text(), f.Edit25->text(),
                             f.Edit26->text(), f.Edit13->text(), f.Edit14->text()};
    // A value that is no whole number ("97x0") is refused: the edits show the plan in use again.
    if (appliedPlanTexts_) {
        const QStringList refused = notNumberPlanFields(texts);
        if (!refused.isEmpty()) {
            f.setStatus(refusedPlanStatus(refused));
            showEditTexts(*appliedPlanTexts_);
            return;
        }
    }
    const FrequencyPlan plan = computeFrequencyPlan(texts);
    // The registration range, for a mirrored plan the band edges, and values that were out of range
    // are rewritten.
    showEditTexts(texts);
    applyPlan(plan);
    appliedPlanTexts_ = texts;
    if (!plan.Clamped.isEmpty()) f.setStatus(clampedPlanStatus(plan.Clamped, parseFrequencyEdits(texts)));
    if (spectrumWindow_) spectrumWindow_->showPlan(s_.Plan.RegStartMhz, s_.Plan.RegStopMhz);
}

void FrequencyPlanController::Edit13KeyPress(int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    setCaptionColour(f_.GroupBox6, enter ? Qt::black : Qt::red);
    if (enter) Edit13Change();
}

void FrequencyPlanController::Button45Click() {
    Edit13Change();
    if (planApplied_) planApplied_();
}

void FrequencyPlanController::ComboBox7Click() {
    TForm1& f = f_;
    f.CheckBox30->setChecked(false);
    f.CheckBox30->setEnabled(true);
    f.CheckBox2->setChecked(false);
    const int row = f.ComboBox7->currentIndex();
    if (row == 3) f.Button34->show();
    s_.Found.reset();
    if (f.Form0) f.Form0->Label2->setText(" K=0");
    if (const auto texts = bandPresetTexts(row, storedPlan_)) showEditTexts(*texts);
    if (f.Form0) f.Form0->setEnabled(true);
    Edit13Change();
    if (f.Form0) f.Form0->Image1->show();
}

void FrequencyPlanController::ComboBox1Change() {
    const bool vertical = f_.ComboBox1->currentIndex() == 1;
    syncPolarizationBoxes(vertical);
    f_.ComboBox8->setCurrentIndex(vertical ? 1 : 0);
    // The DiSEqC switches follow (the dish area sends them in the order of the cascade).
    Q_EMIT polarizationApplied(f_.ComboBox1->currentText());
    rebuildFreqTag();
}

void FrequencyPlanController::rebuildFreqTag() {
    s_.Tuning.FreqTag = freqTag(s_.Tuning.TransponderFreqKhz, f_.ComboBox1->currentIndex());
    syncPolarizationBoxes(f_.ComboBox1->currentIndex() == 1);
}

// The H and V boxes mirror the polarization list; their own handlers must not run for it.
void FrequencyPlanController::syncPolarizationBoxes(bool vertical) {
    const QSignalBlocker blockV(f_.CheckBox4), blockH(f_.CheckBox5);
    f_.CheckBox4->setChecked(vertical);
    f_.CheckBox5->setChecked(!vertical);
}

// V and H boxes: exactly one stays checked; the polarization list follows and its handler runs.
void FrequencyPlanController::CheckBox4Click() { polarizationBoxClicked(f_.CheckBox4, f_.CheckBox5); }
void FrequencyPlanController::CheckBox5Click() { polarizationBoxClicked(f_.CheckBox5, f_.CheckBox4); }

void FrequencyPlanController::selectPolarizationBox(bool vertical) {
    QCheckBox* box = vertical ? f_.CheckBox4 : f_.CheckBox5;
    if (box->isChecked()) return;
    {
        const QSignalBlocker block(box);
        box->setChecked(true);
    }
    polarizationBoxClicked(box, vertical ? f_.CheckBox5 : f_.CheckBox4);
}

void FrequencyPlanController::polarizationBoxClicked(QCheckBox* clicked, QCheckBox* other) {
    {
        const QSignalBlocker block(other);
        other->setChecked(!clicked->isChecked());
    }
    f_.ComboBox1->setCurrentIndex(f_.CheckBox4->isChecked() ? 1 : 0);
    ComboBox1Change();
}
