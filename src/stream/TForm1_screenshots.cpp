// Screenshots of an outside tool, of the spectrum window and of the player, framed with the
// caption and site lines and saved as JPEG in the transponder folder.
#include <QApplication>
#include <QDir>

#include "app/SharedState.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/WindowSteering.h"
#include "platform/JpegFile.h"
#include "spectrum/SpectrumContext.h"
#include "stream/ProgrammeList.h"
#include "stream/Screenshot.h"
#include "common/ShortestText.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
struct ShotPlan {
    bool hideWindows = false;
    QString notice;
    QImage capture;          // already cut to the capture picture's size
    double snrThresholdDb = 0;
    QString tail;
    int heightDelta = -6, whiteEdgeExtra = 0;
};

// Saves the framed picture; returns the file written (empty on failure).
QString saveShot(TForm1& f, const ShotPlan& plan, const QString& freqTag, const QDateTime& stamp) {
    SharedState& s = f.state();
    const QString folder = transponderFolder(s.ProgramDir, s.SatFolder, freqTag);
    QDir().mkpath(folder);
    const QString file = folder + screenshotFileName(s.SatTag, freqTag, stamp);
    playSoundAsync(s.ProgramDir, QStringLiteral("Eng/camera-click-1.ogg"));

    ScreenshotCaptionInput in;
    in.positionTenths = s.SatPosition;
    in.lockText = s.LockText;
    in.streamText = f.ComboBox13->currentText();
    in.snrDb = s.SignalSnr;
    in.requiredEsNoDb = s.RequiredEsNo;
    in.snrThresholdDb = plan.snrThresholdDb;
    in.tail = plan.tail;
    in.decimalSeparator = textDecimalPoint();

    ScreenshotFrame frame;
    frame.heightDelta = plan.heightDelta;
    frame.whiteEdgeExtra = plan.whiteEdgeExtra;
    frame.plotBottom = f.Spectrum->plot.PlotBottom;
    frame.deviceText = s.DeviceName + QStringLiteral("   Skalvion ") + s.VersionText;
    frame.caption = screenshotCaption(in);
    frame.siteLine = screenshotSiteLine(f.Edit3->text(), f.Edit7->text(), f.Edit18->text());
    frame.antennaLength = int(f.Edit18->text().size());
    frame.stamp = stamp;
    if (f.Form0) {
        frame.badge = f.Form0->Image3->canvas();
        frame.siteBadge = f.Form0->Image4->canvas();
    }
    const QImage framed = framedScreenshot(plan.capture, frame);
    return saveJpeg(framed, file, nullptr) ? file : QString();
}

void finishShot(TForm1& f, const QString& file) {
    f.Label38->setText(file.isEmpty() ? QStringLiteral(" Screenshot not saved ") : f.Label38->text());
    appClock().sleep(3000);
    f.Label38->setText(QString(24, QLatin1Char(' ')));
}
}  // namespace

void TForm1::Button61Click() {
    SharedState& s = state_;
    if (!Form0) return;
    const QDateTime stamp = appClock().now();
    s.FreqTag = currentFreqTag(Edit23, ComboBox1);
    // The player names the programme in its title.
    const WindowSteering& x11 = WindowSteering::instance();
    if (PlayerWindow) {
        const QString title = x11.title(PlayerWindow).left(255);
        const int dash = title.indexOf(QStringLiteral(" - "));
        if (dash > 2) ProgrammeTitle = title.left(dash);
    }
    Label38->setText(s.SatTag + QLatin1Char('_') + s.FreqTag + QLatin1Char('_') + ProgrammeTitle +
                     QStringLiteral("  --->  Saved"));
    Label38->repaint();
    ShotPlan plan;
    // Our own window: its picture comes from the window itself, with or without a display. The
    // framed picture is the window's height + 36 as before, the band now above the window.
    plan.capture = captureBelowBand(Form0->grab().toImage());
    plan.snrThresholdDb = -2.0;
    plan.tail = QStringLiteral("    ") + ProgrammeTitle;
    plan.heightDelta = 36 - kScreenshotBandRows;
    plan.whiteEdgeExtra = 36;
    const QString file = saveShot(*this, plan, s.FreqTag, stamp);
    if (PlayerWindow) x11.activate(PlayerWindow);
    finishShot(*this, file);
}

void TForm1::Button42Click() {
    SharedState& s = state_;
    const WindowSteering& x11 = WindowSteering::instance();
    if (!x11.available()) {
        setStatus(x11.unavailableText());
        return;
    }
    // VLC's window, or else mpv's.
    const WindowId player = PlayerWindow ? PlayerWindow : MpcWindow;
    if (!player || !x11.exists(player)) {
        setStatus(QStringLiteral(" No player window to copy: start a player first "));
        return;
    }
    Form0->hide();
    hide();
    appClock().sleep(250);
    const QDateTime stamp = appClock().now();
    const QString freqTag = currentFreqTag(Edit24, ComboBox8);
    s.FreqTag = freqTag;
    Label38->setText(s.SatTag + QLatin1Char('_') + freqTag + QStringLiteral("__") + ProgrammeTitle +
                     QStringLiteral("  --->  Saved"));
    // The player's whole picture (X11 gives the window's inside, without the frame that the
    // offsets of another system's window rectangle would skip), below the caption band.
    const QRect g = x11.geometry(player);
    ShotPlan plan;
    plan.capture = captureBelowBand(x11.grabScreen(g));
    plan.snrThresholdDb = -2.0;
    plan.tail = QStringLiteral("   ") + ProgrammeTitle;
    show();
    Form0->show();
    const QString file = plan.capture.isNull() ? QString() : saveShot(*this, plan, freqTag, stamp);
    x11.activate(player);
    finishShot(*this, file);
}

void TForm1::Button7Click() {
    SharedState& s = state_;
    const WindowSteering& x11 = WindowSteering::instance();
    // The last known of DVB Inspector, TSReader, TransEdit and 4T2, in that order, is captured.
    WindowId w = 0;
    int top = 0, heightCut = 0;
    bool inspector = false;
    if (InspectorWindow) { w = InspectorWindow; top = 80; heightCut = 32; inspector = true; }
    if (TsrWindow) { w = TsrWindow; top = 33; heightCut = 20; inspector = false; }
    if (TransEditWindow) { w = TransEditWindow; top = 34; heightCut = 0; inspector = false; }
    if (AnalyserWindow) { w = AnalyserWindow; top = 57; heightCut = 133; inspector = false; }
    if (!x11.available()) {
        setStatus(x11.unavailableText());
        return;
    }
    if (!w) {
        setStatus(QStringLiteral(" No analyser window to copy: start an analyser first "));
        return;
    }
    if (Form0) Form0->hide();
    hide();
    appClock().sleep(250);
    const QDateTime stamp = appClock().now();
    s.FreqTag = currentFreqTag(Edit23, ComboBox1);
    Label38->setText(s.SatTag + QLatin1Char('_') + s.FreqTag + QLatin1Char('_') + stamp.toString(QStringLiteral("mmss")) +
                     QStringLiteral("  --->  Saved"));
    const QRect g = x11.geometry(w);
    const int h = g.height() - heightCut;
    ShotPlan plan;
    plan.capture = captureBelowBand(x11.grabScreen(QRect(g.x() + 10, g.y() + top, g.width() - 20, h - 10)));
    plan.snrThresholdDb = 5.0;
    if (inspector && Form0)
        plan.tail = QStringLiteral("    ") + Form0->Memo1->toPlainText().section(QLatin1Char('\n'), 0, 0);
    else if (PlayerWindow)
        plan.tail = QStringLiteral("    ") + ProgrammeTitle;
    show();
    if (Form0) Form0->show();
    const QString file = plan.capture.isNull() ? QString() : saveShot(*this, plan, s.FreqTag, stamp);
    x11.activate(w);
    if (TransEditWindow) x11.activate(TransEditWindow);
    if (PlayerWindow) x11.activate(PlayerWindow);
    finishShot(*this, file);
}
