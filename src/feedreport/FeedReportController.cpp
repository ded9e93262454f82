/*
 * Connects the main window's feed-report button and picture clicks to a report run and to JPEG
 * saves. A run builds a request from the form controls and the shared state, and hands it with a
 * RunHost to runFeedReport. It then copies the resulting signal figures back into the shared
 * state. Through the host, the run draws into the main window's pictures, shows the report window,
 * fills the found table and calls Get Lock. Saves annotate a picture and write it as JPEG, either
 * straight to a built path or through a file dialog.
 */
#include "feedreport/FeedReportController.h"

#include <QDateTime>
#include <QDir>
#include <QSignalBlocker>
#include <QTextStream>
#include <algorithm>

#include "app/SharedState.h"
#include "common/NumberText.h"
#include "feedreport/FeedReportSave.h"
#include "feedreport/FeedReportSession.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumArrays.h"
#include "stream/StreamOperations.h"
#include "ui/BusyCursor.h"
#include "ui/MeasurementGuard.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"

// The run's window side: the pictures of the main window, the report window, the status line, the
// tuning group's labels, the found table and "Get Lock".
class FeedReportController::RunHost final : public FeedReportHost {
public:
    // Holds only references. It is created on the stack in run() for a single runFeedReport call.
    explicit RunHost(FeedReportController& c) : c_(c), f_(c.form_), s_(c.state_) {}

    QImage& reportPicture() override { return f_.Image3->canvas(); }
    QImage& feedPicture() override { return f_.Image1->canvas(); }
    void feedPictureChanged() override { f_.Image1->update(); }
    // The report window gets a copy of Image3's canvas, so later drawing on Image3 does not reach
    // it until the next showReport.
    void showReport() override {
        TForm2& w = c_.window_;
        w.Image1->canvas() = f_.Image3->canvas();
        w.Image1->show();
        w.Image1->update();
        w.show();
    }
    void setStatus(const QString& text) override { f_.setStatus(text); }
    void pumpMessages() override { ::pumpMessages(); }
    void getLock(FeedSignal& signal, bool atCarrier, int32_t freqKhz) override;
    void showSignalText(FeedLabel label, const QString& text) override {
        (label == FeedLabel::Snr ? f_.Label46 : label == FeedLabel::Ber ? f_.Label47 : f_.Label48)->setText(text);
    }
    // The box is cleared first, so only the edit text shows the count.
    void showStreamCount(int streams) override {
        f_.ComboBox13->clear();
        f_.ComboBox13->setEditText(QString::number(streams) + " streams ");
    }
    // The spectrum window, when there is one, shows the table's transponder count after each
    // append.
    int appendRow(int paintPol, int32_t freq100Khz, float margin, const QString& mode, const SignalInfoRec& rec) override {
        const int row = s_.Found.append(paintPol, freq100Khz, margin, mode, rec);
        if (c_.spectrumWindow_) c_.spectrumWindow_->Label2->setText(" K=" + QString::number(s_.Found.TransponderCount));
        return row;
    }
    // `row` is the index that appendRow returned.
    void completeRow(int row, const SignalInfoRec& rec, float margin, const QString& label) override {
        s_.Found.FoundInfo[size_t(row)] = rec;
        s_.Found.FoundMargin[size_t(row)] = margin;
        s_.Found.FoundLabel[size_t(row)] = label;
    }
    // FreqTag is set before the Auto save because Form2Image1Click builds the folder and file name
    // from it.
    void reportComplete(const std::optional<QString>& freqTag) override {
        if (freqTag) s_.Tuning.FreqTag = *freqTag;
        if (c_.window_.CheckBox1->isChecked()) c_.Form2Image1Click();  // "Auto"
    }

private:
    FeedReportController& c_;
    TForm1& f_;
    SharedState& s_;
};

// The run's signal is written into the shared state before getLock and read back after it, so the
// run continues with whatever getLock left there. The PLS code and mode are read from the form
// controls afterwards.
void FeedReportController::RunHost::getLock(FeedSignal& signal, bool atCarrier, int32_t freqKhz) {
    s_.Tuning.SignalInfo = signal.rec;
    s_.Signal.SignalSnr = signal.snrDb;
    s_.Signal.SignalBer = signal.ber;
    s_.Tuning.TransponderFreqKhz = signal.transponderFreqKhz;
    if (atCarrier) {
        // Search parameters of Get Lock: the oscillators of the band and this frequency.
        s_.Tuning.Lofs.lof1Khz = s_.Plan.Lo1Khz;
        s_.Tuning.Lofs.lof2Khz = s_.Plan.Lo2Khz;
        // The swap frequency is in MHz here and in kHz in Lofs: 11700 becomes 11700000.
        s_.Tuning.Lofs.lofSwKhz = s_.Plan.FswapMhz * 1000;
        s_.Tuning.TunedFreq = freqKhz;
        s_.Tuning.TuneFreqKhz = freqKhz;
        s_.Tuning.ModulationSel = f_.SpinEdit19->value();
        // Get Lock searches at the report's frequency; a different one the user typed into its box
        // stays there for the next Get Lock.
        const QString typedGetLockText = f_.Edit24->text();
        f_.Edit24->setText(f_.Edit23->text());
        c_.tuning_.getLock();
        if (typedGetLockText != f_.Edit23->text()) {
            // The blocker keeps the restore from emitting Edit24's change signals, so nothing
            // reacts to it as an edit.
            const QSignalBlocker keepLevel(f_.Edit24);
            f_.Edit24->setText(typedGetLockText);
        }
    } else {
        c_.tuning_.getLock();
    }
    signal.rec = s_.Tuning.SignalInfo;
    signal.snrDb = s_.Signal.SignalSnr;
    signal.ber = s_.Signal.SignalBer;
    signal.transponderFreqKhz = s_.Tuning.TransponderFreqKhz;
    signal.plsCode = f_.SpinEdit23->value();
    signal.plsModeText = f_.ComboBox9->currentText();
}

FeedReportController::FeedReportController(TForm1& form, TForm2& window, TForm0* spectrumWindow, SharedState& state,
                                           TunerDevice& tuner, Clock& clock, StreamOperations& stream,
                                           const PlotState& plot, Tuning tuning)
    : form_(form),
      window_(window),
      spectrumWindow_(spectrumWindow),
      state_(state),
      tuner_(tuner),
      clock_(clock),
      stream_(stream),
      plot_(plot),
      tuning_(std::move(tuning)) {
    // Wiring happens last, once every member is set.
    connectControls();
}

FeedReportController::~FeedReportController() = default;

// Clicks on Image1 and on Image4 both save the small picture. The report window's Button12 does
// the same as a click on its picture.
void FeedReportController::connectControls() {
    connect(form_.Button32, &QPushButton::clicked, this, [this] { Constelation1Click(); });
    connect(form_.Image1, &ui::ImageView::clicked, this, [this](int, int) { Image1Click(); });
    connect(form_.Image4, &ui::ImageView::clicked, this, [this](int, int) { Image1Click(); });
    connect(form_.Image1, &ui::ImageView::doubleClicked, this, [this](int, int) { Image1DblClick(); });
    connect(window_.Image1, &ui::ImageView::clicked, this, [this](int, int) { Form2Image1Click(); });
    connect(window_.Image1, &ui::ImageView::doubleClicked, this, [this](int, int) { Form2Image1DblClick(); });
    connect(window_.Button12, &QPushButton::clicked, this, [this] { Form2Image1Click(); });
}

void FeedReportController::Constelation1Click() { runReport(); }

void FeedReportController::runReport() {
    // The run processes messages at its waits; a second start there would reuse the tables the
    // first one is still filling.
    if (data_.running) {
        form_.setStatus(" Feed Report is running: wait for its end ");
        return;
    }
    // The flag stays set for the whole of run().
    data_.running = true;
    run();
    data_.running = false;
}

// A fresh request is built for each run from the form and the shared state. The icons are copied
// only when the spectrum window exists.
FeedReportRequest FeedReportController::request() {
    const SharedState& s = state_;
    FeedReportRequest rq;
    // An Edit23 text that is not a number falls back to the current transponder frequency.
    rq.freqKhz = strToIntDef(form_.Edit23->text(), s.Tuning.TransponderFreqKhz);
    rq.freqText = form_.Edit23->text();
    rq.polarizationItem = form_.ComboBox1->currentIndex();
    rq.polarizationText = form_.ComboBox1->currentText();
    rq.fromSpectrum = s.Stops.FeedFromSpectrum != 0;
    rq.clickFreqMhz = s.Stops.ClickFreqMhz;
    rq.topLevelDbm = double(plot_.TopLevelDbm);
    rq.colors.background = plot_.ColorBack;
    rq.colors.grid = plot_.ColorNet;
    // No selection (-1) clamps to 0 and takes the horizontal colour. Any item above 1 takes the
    // vertical one.
    rq.colors.polarization = std::clamp(rq.polarizationItem, 0, 1) == 0 ? plot_.ColorRfH : plot_.ColorRfV;
    rq.mapping.s2x = form_.CheckBox49->isChecked();
    rq.mapping.scale = double(s.Signal.S2XScale);
    rq.mapping.shift = s.Signal.S2XShift;
    rq.mapping.hq = form_.CheckBox20->isChecked();
    rq.inputPoint = form_.SpinEdit18->value();
    rq.points = form_.SpinEdit3->value();
    rq.steps = form_.SpinEdit17->value();
    rq.modcodForecast = form_.CheckBox29->isChecked();
    rq.latitudeText = form_.Edit3->text();
    rq.longitudeText = form_.Edit7->text();
    rq.antennaText = form_.Edit18->text();
    rq.satelliteName = form_.Edit2->text();
    if (spectrumWindow_) {
        rq.headerIcon = spectrumWindow_->Image4->canvas();
        rq.titleIcon = spectrumWindow_->Image3->canvas();
    }
    rq.satPosition = s.Site.SatPosition;
    rq.iq = data_.workspace();
    rq.signal.rec = s.Tuning.SignalInfo;
    rq.signal.snrDb = s.Signal.SignalSnr;
    rq.signal.ber = s.Signal.SignalBer;
    rq.signal.transponderFreqKhz = s.Tuning.TransponderFreqKhz;
    rq.signal.plsCode = form_.SpinEdit23->value();
    rq.signal.plsModeText = form_.ComboBox9->currentText();
    return rq;
}

void FeedReportController::run() {
    BusyCursor cursor;
    const ui::MeasurementGuard input([this] { form_.noteDroppedInput(); });  // only STOP acts meanwhile
    // Streaming and then the search are stopped, each followed by a 250 ms wait and message
    // pumping, before the tuner is used by the run.
    window_.hide();
    stream_.stopStream();
    clock_.sleep(250);
    pumpMessages();
    tuning_.stopSearch();
    clock_.sleep(250);
    pumpMessages();
    SharedState& s = state_;
    window_.move(s.Places.LeftFeedReport, s.Places.TopFeedReport);
    // The returned handle is kept alive for the whole run.
    const std::shared_ptr<void> meters = tuning_.pauseMeters();
    // The satellite's Transponders folder is created before the run.
    QDir().mkpath(s.Paths.ProgramDir + "/Satellites/" + s.Site.SatFolder + "/Transponders");

    RunHost host(*this);
    const FeedReportResult r = runFeedReport(tuner_, clock_, request(), host);
    s.Tuning.SignalInfo = r.signal.rec;
    s.Signal.SignalSnr = r.signal.snrDb;
    s.Signal.SignalBer = r.signal.ber;
    s.Tuning.TransponderFreqKhz = r.signal.transponderFreqKhz;
    if (r.requiredEsNo) s.Tuning.RequiredEsNo = *r.requiredEsNo;
    // Reset, so the next request() reads fromSpectrum as false unless a spectrum click sets it
    // again.
    s.Stops.FeedFromSpectrum = 0;
    // Kept for dumpFeed.
    data_.last = r.figures;
}

// On success the status line shows the path. On failure the saver's error appears in a dialog over
// `parent`.
void FeedReportController::savePicture(const QImage& picture, const QString& path, QWidget* parent) {
    QString error;
    if (saveJpeg(picture, path, &error)) form_.setStatus(path + " save");
    else appDialogs().message(parent, QString(), error, Dialogs::Buttons::Ok);
}

// Saves without a dialog to a path built from the current time. The version text is left empty
// here, unlike in the double-click save.
void FeedReportController::Image1Click() {
    SharedState& s = state_;
    const QString path = smallFeedPicturePath(s.Paths.ProgramDir, s.Site.SatDateTag, QDateTime::currentDateTime(),
                                              s.Tuning.TransponderFreqKhz, form_.CheckBox4->isChecked(),
                                              form_.CheckBox5->isChecked());
    // A copy of the canvas is annotated, so the picture on screen stays unmarked.
    QImage picture = form_.Image1->canvas();
    annotateSmallFeed(picture, form_.ComboBox5->currentText(), QString(), form_.Edit18->text(),
                      QDateTime::currentDateTime());
    savePicture(picture, path, &form_);
}

void FeedReportController::Image1DblClick() {
    SharedState& s = state_;
    const QString suggested = smallFeedPicturePath(s.Paths.ProgramDir, s.Site.SatDateTag, QDateTime::currentDateTime(),
                                                   s.Tuning.TransponderFreqKhz, form_.CheckBox4->isChecked(),
                                                   form_.CheckBox5->isChecked());
    QDir().mkpath(s.Paths.ProgramDir + "/Spectrums");
    const std::optional<QString> chosen = appDialogs().saveFile(&form_, kFeedSaveTitle, suggested, kFeedSaveFilter);
    // Nothing is saved when the dialog is cancelled.
    if (chosen) {
        const QString path = feedJpegName(*chosen);
        QImage picture = form_.Image1->canvas();
        annotateSmallFeed(picture, form_.ComboBox5->currentText(), s.Device.VersionText, form_.Edit18->text(),
                          QDateTime::currentDateTime());
        savePicture(picture, path, &form_);
    }
    // The panel is hidden whether or not a file was chosen.
    form_.Panel4->hide();
}

namespace {

// Both report saves use this, so the click and the double-click stamp the same fields.
ReportAnnotation annotationOf(const TForm1& f, const SharedState& s) {
    ReportAnnotation a;
    a.now = QDateTime::currentDateTime();
    a.versionText = s.Device.VersionText;
    a.deviceName = f.ComboBox5->currentText();
    a.s2x = f.CheckBox49->isChecked();
    // Gives up to 15 significant digits of the float scale.
    a.scaleText = QString::number(double(s.Signal.S2XScale), 'g', 15);
    a.shift = s.Signal.S2XShift;
    return a;
}

}  // namespace

void FeedReportController::Form2Image1Click() {
    SharedState& s = state_;
    const QString folder = feedReportFolder(s.Paths.ProgramDir, s.Site.SatFolder, s.Tuning.FreqTag);
    QDir().mkpath(folder);
    const QString base = feedReportBaseName(folder, s.Site.SatTag, s.Tuning.FreqTag, form_.SpinEdit18->value());
    // A reference: the annotation is drawn onto the shown picture itself, which is then repainted
    // and saved.
    QImage& picture = window_.Image1->canvas();
    annotateReport(picture, annotationOf(form_, s));
    window_.Image1->update();
    savePicture(picture, base + ".jpg", &window_);
}

void FeedReportController::Form2Image1DblClick() {
    const SharedState& s = state_;
    const QString folder = feedReportFolder(s.Paths.ProgramDir, s.Site.SatFolder, s.Tuning.FreqTag) + "FeedReports/";
    QDir().mkpath(folder);
    // The suggested name is the satellite date tag, the time as hhmm, an underscore and the
    // frequency tag, in the FeedReports subfolder.
    const QString suggested = folder + s.Site.SatDateTag + QDateTime::currentDateTime().toString("hhmm") + "_" + s.Tuning.FreqTag;
    const std::optional<QString> chosen = appDialogs().saveFile(&window_, kFeedSaveTitle, suggested, kFeedSaveFilter);
    if (!chosen) return;
    const QString path = feedJpegName(*chosen);
    QImage& picture = window_.Image1->canvas();
    annotateReport(picture, annotationOf(form_, s));
    window_.Image1->update();
    savePicture(picture, path, &window_);
}

// An empty return means success; otherwise the text says why nothing was written. The arguments
// are ignored.
QString FeedReportController::dumpFeed(const QStringList&, QTextStream& out) const {
    if (!data_.last.present) return QStringLiteral("no feed report has run");
    for (const QString& line : feedDumpLines(data_.last)) out << line << "\n";
    return QString();
}
