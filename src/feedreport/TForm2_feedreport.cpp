// The feed report window's commands: Save (a click on the picture or "Save ") writes the report
// into the transponder's folder; a double click asks for the name.
#include <QDir>

#include "app/SharedState.h"
#include "feedreport/FeedReportSave.h"
#include "platform/Dialogs.h"
#include "platform/JpegFile.h"
#include "tables/ListPicture.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"

namespace {

// Gathers what annotateReport stamps onto the picture: the current time, the version text, and the
// scale written with up to 15 significant digits. The device name and the s2x flag are read from
// the main window only when there is one; otherwise they keep ReportAnnotation's defaults.
ReportAnnotation annotationOf(TForm1* f, const SharedState& s) {
    ReportAnnotation a;
    a.now = QDateTime::currentDateTime();
    a.versionText = s.VersionText;
    if (f) {
        a.deviceName = f->ComboBox5->currentText();
        a.s2x = f->CheckBox49->isChecked();
    }
    a.scaleText = QString::number(double(s.S2XScale), 'g', 15);
    a.shift = s.S2XShift;
    return a;
}

}  // namespace

// Sets Form1, which both save handlers read, though they also cope with a null one. A click on the
// picture and Button12 both run the same direct save, and the click coordinates are ignored.
void TForm2::connectFeedReportHandlers(TForm1* mainWindow) {
    Form1 = mainWindow;
    connect(Image1, &ui::ImageView::clicked, this, [this](int, int) { Image1Click(); });
    connect(Image1, &ui::ImageView::doubleClicked, this, [this](int, int) { Image1DblClick(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Image1Click(); });
}

// Saves without asking. The folder is created first, then feedReportBaseName builds the base name
// using SpinEdit18's value, or 1 when there is no main window. The canvas is annotated in place,
// so the stamp stays on the shown picture even if writing fails.
void TForm2::Image1Click() {
    const QString folder = feedReportFolder(state_.ProgramDir, state_.SatFolder, state_.FreqTag);
    QDir().mkpath(folder);
    const QString base =
        feedReportBaseName(folder, state_.SatTag, state_.FreqTag, Form1 ? Form1->SpinEdit18->value() : 1);
    QImage& picture = Image1->canvas();
    annotateReport(picture, annotationOf(Form1, state_));
    Image1->update();
    const QString path = base + ".jpg";
    QString error;
    // On failure the error text appears in an Ok box, and the status line is left unchanged.
    if (!saveJpeg(picture, path, &error)) {
        appDialogs().message(this, QString(), error, Dialogs::Buttons::Ok);
        return;
    }
    if (Form1) Form1->setStatus(path + " save");
}

// Suggests a name in the FeedReports subfolder made from SatDateTag, the hour and minute, and
// FreqTag; at 14:32 that is SatDateTag + "1432_" + FreqTag. A cancelled dialog returns before the
// picture is touched.
void TForm2::Image1DblClick() {
    const QString folder =
        feedReportFolder(state_.ProgramDir, state_.SatFolder, state_.FreqTag) + "FeedReports/";
    QDir().mkpath(folder);
    const QString suggested =
        folder + state_.SatDateTag + QDateTime::currentDateTime().toString("hhmm") + "_" + state_.FreqTag;
    const std::optional<QString> chosen = appDialogs().saveFile(this, kFeedSaveTitle, suggested, kFeedSaveFilter);
    if (!chosen) return;
    // The file written is the path feedJpegName derives from the chosen name, which may differ
    // from the chosen name itself.
    const QString path = feedJpegName(*chosen);
    QImage& picture = Image1->canvas();
    annotateReport(picture, annotationOf(Form1, state_));
    Image1->update();
    QString error;
    if (!saveJpeg(picture, path, &error)) {
        appDialogs().message(this, QString(), error, Dialogs::Buttons::Ok);
        return;
    }
    if (Form1) Form1->setStatus(path + " save");
}
