// Screenshots of an outside tool, of the spectrum window and of the player, framed with the
// caption and site lines and saved as JPEG in the transponder folder.
#include "stream/StreamController.h"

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

// Settings that differ between the three capture commands, handed to saveShot; only Button61Click
// changes heightDelta and whiteEdgeExtra from their defaults of -6 and 0.
struct StreamController::ShotPlan {
    bool hideWindows = false;
    QString notice;
    QImage capture;          // already cut to the capture picture's size
    // Copied into the caption input as its SNR threshold: -2 for the two window captures, 5 for
    // the analyser capture.
    double snrThresholdDb = 0;
    QString tail;
    int heightDelta = -6, whiteEdgeExtra = 0;
};

// Saves the framed picture; returns the file written (empty on failure).
QString StreamController::saveShot(const ShotPlan& plan, const QString& freqTag, const QDateTime& stamp) {
    const SharedState& s = s_;
    const TForm1& f = f_;
    const QString folder = transponderFolder(s.Paths.ProgramDir, s.Site.SatFolder, freqTag);
    // mkpath creates the folder and any missing parents and succeeds when it already exists, so
    // the save below has somewhere to go.
    QDir().mkpath(folder);
    // The caller's stamp is used both here and in the frame, so the file name and the printed time
    // agree.
    const QString file = folder + screenshotFileName(s.Site.SatTag, freqTag, stamp);
    // The click plays asynchronously, so it does not hold up the framing and saving that follow.
    playSoundAsync(s.Paths.ProgramDir, QStringLiteral("Eng/camera-click-1.ogg"));

    ScreenshotCaptionInput in;
    in.positionTenths = s.Site.SatPosition;
    in.lockText = s.Tuning.LockText;
    in.streamText = f.ComboBox13->currentText();
    in.snrDb = s.Signal.SignalSnr;
    in.requiredEsNoDb = s.Tuning.RequiredEsNo;
    in.snrThresholdDb = plan.snrThresholdDb;
    in.tail = plan.tail;
    // The separator follows the program's text setting, so the caption's numbers match the rest of
    // its text.
    in.decimalSeparator = textDecimalPoint();

    ScreenshotFrame frame;
    frame.heightDelta = plan.heightDelta;
    frame.whiteEdgeExtra = plan.whiteEdgeExtra;
    frame.plotBottom = f.Spectrum->plot.PlotBottom;
    frame.deviceText = s.Device.DeviceName + QStringLiteral("   Skalvion ") + s.Device.VersionText;
    frame.caption = screenshotCaption(in);
    frame.siteLine = screenshotSiteLine(f.Edit3->text(), f.Edit7->text(), f.Edit18->text());
    // The antenna text's length in characters, counted from the same field that gives the site
    // line its third part.
    frame.antennaLength = int(f.Edit18->text().size());
    frame.stamp = stamp;
    // Both badges are the spectrum window's image canvases, taken as they are at this moment.
    frame.badge = f0_.Image3->canvas();
    frame.siteBadge = f0_.Image4->canvas();
    const QImage framed = framedScreenshot(plan.capture, frame);
    // A false return from saveJpeg becomes an empty name, which finishShot reports as not saved.
    return saveJpeg(framed, file, nullptr) ? file : QString();
}

// Blocks the user-interface thread for three seconds; on success Label38 keeps the text the caller
// set, on failure it shows the notice, and either way it is then blanked with 24 spaces.
void StreamController::finishShot(const QString& file) {
    f_.Label38->setText(file.isEmpty() ? QStringLiteral(" Screenshot not saved ") : f_.Label38->text());
    clock_.sleep(3000);
    f_.Label38->setText(QString(24, QLatin1Char(' ')));
}

void StreamController::Button61Click() {
    SharedState& s = s_;
    const QDateTime stamp = clock_.now();
    // The frequency tag is read from the tuning fields again, so the name and caption follow what
    // those fields show now.
    s.Tuning.FreqTag = currentFreqTag(f_.Edit23, f_.ComboBox1);
    // The player names the programme in its title.
    const WindowSteering& x11 = WindowSteering::instance();
    if (outside_.PlayerWindow) {
        // The title is cut to 255 characters before the dash is looked for.
        const QString title = x11.title(outside_.PlayerWindow).left(255);
        const int dash = title.indexOf(QStringLiteral(" - "));
        // At least three characters must precede " - ": for "News 24 - player" dash is 7 and the
        // title becomes "News 24"; with no dash, or one at index 0 to 2, the previous programme
        // title stays.
        if (dash > 2) programmeTitle_ = title.left(dash);
    }
    f_.Label38->setText(s.Site.SatTag + QLatin1Char('_') + s.Tuning.FreqTag + QLatin1Char('_') + programmeTitle_ +
                     QStringLiteral("  --->  Saved"));
    // repaint draws the label at once rather than at the next pass of the event loop, before the
    // grab below.
    f_.Label38->repaint();
    ShotPlan plan;
    // Our own window: its picture comes from the window itself, with or without a display. The
    // framed picture is the window's height + 36 as before, the band now above the window.
    plan.capture = captureBelowBand(f0_.grab().toImage());
    plan.snrThresholdDb = -2.0;
    plan.tail = QStringLiteral("    ") + programmeTitle_;
    plan.heightDelta = 36 - kScreenshotBandRows;
    plan.whiteEdgeExtra = 36;
    const QString file = saveShot(plan, s.Tuning.FreqTag, stamp);
    // The player is raised again afterwards, so it stays in front of the spectrum window.
    if (outside_.PlayerWindow) x11.activate(outside_.PlayerWindow);
    finishShot(file);
}

void StreamController::Button42Click() {
    SharedState& s = s_;
    const WindowSteering& x11 = WindowSteering::instance();
    // Without window steering no outside window can be found or grabbed.
    if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
        return;
    }
    // VLC's window, or else mpv's.
    const WindowId player = outside_.PlayerWindow ? outside_.PlayerWindow : outside_.MpcWindow;
    // The stored id may name a window already closed, so its existence is checked before anything
    // is hidden.
    if (!player || !x11.exists(player)) {
        f_.setStatus(QStringLiteral(" No player window to copy: start a player first "));
        return;
    }
    // Both own windows are hidden and 250 ms given to the display, so the screen grab shows the
    // player without them; the stamp is taken after that pause.
    f0_.hide();
    f_.hide();
    clock_.sleep(250);
    const QDateTime stamp = clock_.now();
    const QString freqTag = currentFreqTag(f_.Edit24, f_.ComboBox8);
    s.Tuning.FreqTag = freqTag;
    f_.Label38->setText(s.Site.SatTag + QLatin1Char('_') + freqTag + QStringLiteral("__") + programmeTitle_ +
                     QStringLiteral("  --->  Saved"));
    // The player's whole picture (X11 gives the window's inside, without the frame that the
    // offsets of another system's window rectangle would skip), below the caption band.
    const QRect g = x11.geometry(player);
    ShotPlan plan;
    // The grab can give a null image; saveShot is then skipped and finishShot shows the not-saved
    // notice.
    plan.capture = captureBelowBand(x11.grabScreen(g));
    plan.snrThresholdDb = -2.0;
    plan.tail = QStringLiteral("   ") + programmeTitle_;
    // The own windows come back before the save, not after it.
    f_.show();
    f0_.show();
    const QString file = plan.capture.isNull() ? QString() : saveShot(plan, freqTag, stamp);
    // The player is raised last, so it is in front once the label clears.
    x11.activate(player);
    finishShot(file);
}

void StreamController::Button7Click() {
    SharedState& s = s_;
    const WindowSteering& x11 = WindowSteering::instance();
    // The last known of DVB Inspector, TSReader, TransEdit and 4T2, in that order, is captured.
    WindowId w = 0;
    int top = 0, heightCut = 0;
    bool inspector = false;
    if (outside_.InspectorWindow) { w = outside_.InspectorWindow; top = 80; heightCut = 32; inspector = true; }
    if (outside_.TsrWindow) { w = outside_.TsrWindow; top = 33; heightCut = 20; inspector = false; }
    if (outside_.TransEditWindow) { w = outside_.TransEditWindow; top = 34; heightCut = 0; inspector = false; }
    if (outside_.AnalyserWindow) { w = outside_.AnalyserWindow; top = 57; heightCut = 133; inspector = false; }
    // The window is chosen before this check, but nothing is done with it when steering is
    // unavailable.
    if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
        return;
    }
    if (!w) {
        f_.setStatus(QStringLiteral(" No analyser window to copy: start an analyser first "));
        return;
    }
    f0_.hide();
    f_.hide();
    clock_.sleep(250);
    const QDateTime stamp = clock_.now();
    s.Tuning.FreqTag = currentFreqTag(f_.Edit23, f_.ComboBox1);
    // The stamp's minutes and seconds stand where the other captures put the programme title.
    f_.Label38->setText(s.Site.SatTag + QLatin1Char('_') + s.Tuning.FreqTag + QLatin1Char('_') + stamp.toString(QStringLiteral("mmss")) +
                     QStringLiteral("  --->  Saved"));
    const QRect g = x11.geometry(w);
    const int h = g.height() - heightCut;
    ShotPlan plan;
    // The grab skips 10 pixels at each side, top pixels at the head and heightCut plus 10 at the
    // foot: a 1280 by 865 TSR window at x, y becomes a rectangle at x+10, y+33 of 1260 by 835.
    plan.capture = captureBelowBand(x11.grabScreen(QRect(g.x() + 10, g.y() + top, g.width() - 20, h - 10)));
    plan.snrThresholdDb = 5.0;
    // The tail is the first line of Memo1 only when the Java analyser's window won, the programme
    // title when a player window is known, and empty otherwise.
    if (inspector)
        plan.tail = QStringLiteral("    ") + f0_.Memo1->toPlainText().section(QLatin1Char('\n'), 0, 0);
    else if (outside_.PlayerWindow)
        plan.tail = QStringLiteral("    ") + programmeTitle_;
    f_.show();
    f0_.show();
    const QString file = plan.capture.isNull() ? QString() : saveShot(plan, s.Tuning.FreqTag, stamp);
    // Raising order is the captured window, then any TransEditWindow, then any player, the last
    // raised ending on top.
    x11.activate(w);
    if (outside_.TransEditWindow) x11.activate(outside_.TransEditWindow);
    if (outside_.PlayerWindow) x11.activate(outside_.PlayerWindow);
    finishShot(file);
}
