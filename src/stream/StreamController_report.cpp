// PSI/SI report of TS.ts: "Get  PSI" runs the analyser, "Get  SID" rewrites its report into our page
// and fills the programme lists; the page is shown in the spectrum window's browser panel, and a
// programme can be previewed in VLC.
#include "stream/StreamController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include "app/SharedState.h"
#include "platform/Clock.h"
#include "platform/Processes.h"
#include "platform/SaveFile.h"
#include "platform/WindowSteering.h"
#include "stream/PlayerLaunch.h"
#include "stream/PlayerWindows.h"
#include "stream/ProgrammeList.h"
#include "ui/FormBase.h"
#include "ui/BusyCursor.h"
#include "ui/FormBuild.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
const QString kNoTsFileText = QStringLiteral(" No TS file: lock a carrier and press \"Set Filters\" first ");

QString fileUrl(const QString& path) { return QStringLiteral("file:///") + path; }

}  // namespace

// Shows a page in the spectrum window's browser: hidden, navigated twice 100 ms apart, shown.
void StreamController::showInBrowser(const QString& path) {
    f0_.Edit22->setText(fileUrl(path));
    f0_.WebBrowser1->hide();
    links_.browse();
    f0_.WebBrowser1->show();
    f0_.Panel1->show();
    f0_.Panel1->raise();
}

QString StreamController::buildReportPath() {
    const SharedState& s = s_;
    reportPath_ = ::reportPath(s.Paths.ProgramDir, s.Site.SatFolder, s.Site.SatTag, s.Tuning.FreqTag);
    QDir().mkpath(QFileInfo(reportPath_).absolutePath());
    return reportPath_;
}

namespace {
// Why an analyser run gave no report: empty when it ended well and wrote one. A crash, a non-zero
// exit code or a missing report each count as a failure; the tool's last line of standard error
// says what went wrong in its own words.
QString analyserFailure(const QProcess& analyser, const QString& lastError, const QString& report) {
    QString why;
    if (analyser.exitStatus() != QProcess::NormalExit) why = QStringLiteral("the analyser crashed");
    else if (analyser.exitCode() != 0)
        why = QStringLiteral("the analyser ended with exit code ") + QString::number(analyser.exitCode());
    else if (!QFile::exists(report)) why = QStringLiteral("the analyser wrote no report");
    if (!why.isEmpty() && !lastError.isEmpty()) why += QStringLiteral(" (") + lastError + QLatin1Char(')');
    return why;
}

QString lastLine(const QByteArray& text) {
    const QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(200);
}
}  // namespace

void StreamController::Button56Click() {
    SharedState& s = s_;
    Clock& clock = clock_;
    if (!QFile::exists(s.Paths.TsFileName)) {
        f_.setStatus(kNoTsFileText);
        return;
    }
    f_.Button59->hide();
    BusyCursor busy;
    s.Stops.StopFlag = 0;
    programmeTitle_ = QStringLiteral(" ");
    buildReportPath();
    // The report of an earlier recording must not stand for this one: it goes now, and only an
    // analysis that succeeds leaves a report.
    QFile::remove(reportPath_);
    // The analyser writes the report of the recorded file; it runs as a child, so its end and exit
    // code are known.
    QString tool = toolPath(ParserTool::TSR);
    if (QFileInfo(tool).isRelative()) tool = s.Paths.ProgramDir + QLatin1Char('/') + tool;
    QProcess analyser;
    analyser.setProgram(tool);
    analyser.setArguments(splitParameters(QStringLiteral(" -s TSReader_File -H ")) << reportPath_ << s.Paths.TsFileName);
    analyser.setWorkingDirectory(s.Paths.ProgramDir);
    analyser.setStandardOutputFile(QProcess::nullDevice());
    analyser.start();
    if (!analyser.waitForStarted()) {
        f_.setStatus(QStringLiteral(" Error  parser ") + tool + QStringLiteral(": ") + analyser.errorString() +
                  QLatin1Char(' '));
        return;
    }
    pumpMessages();
    f_.setStatus(QStringLiteral(" Creating table PSI of stream from  ") + s.Site.SatFolder + QStringLiteral("  Transponder  ") +
              s.Tuning.FreqTag);
    f_.Shape9->setBrushColor(ui::kSkyBlue);
    f_.Shape9->setGeometry(7, f_.Shape9->y(), 30, f_.Shape9->height());
    f_.Shape9->show();
    // The analyser works through the file at its own pace; the bar moves until it has ended.
    // A real wait (the analyser is a real process even when the program's clock is virtual).
    while (analyser.state() != QProcess::NotRunning && !QCoreApplication::closingDown()) {
        pumpMessages();
        if (analyser.waitForFinished(clock.isVirtual() ? 20 : 500)) break;
        int w = f_.Shape9->width() + 15;
        if (w > 423) w = 10;
        f_.Shape9->resize(w, f_.Shape9->height());
    }
    f_.Shape9->hide();
    // Closing the program meanwhile ends the analyser (the process object kills it on the way out).
    if (analyser.state() != QProcess::NotRunning) return;
    const QString failure = analyserFailure(analyser, lastLine(analyser.readAllStandardError()), reportPath_);
    if (!failure.isEmpty()) {
        QFile::remove(reportPath_);  // whatever it left is no report
        f_.setStatus(QStringLiteral(" Table PSI not created: ") + failure + QLatin1Char(' '));
        return;
    }
    f_.setStatus(QStringLiteral(" Created table PSI of stream from  ") + s.Site.SatFolder + QStringLiteral("  Transponder  ") +
              s.Tuning.FreqTag);
    f0_.Edit22->setText(fileUrl(reportPath_));
    clock.sleep(250);
    f_.Button59->show();
    pumpMessages();
    showInBrowser(reportPath_);
}

void StreamController::Button59Click() {
    SharedState& s = s_;
    BusyCursor busy;
    s.Stops.StopFlag = 0;
    programmeTitle_ = QStringLiteral(" ");
    f_.setStatus(QStringLiteral(" Parsing  ") + s.Site.SatFolder + QStringLiteral("  Transponder ") + s.Tuning.FreqTag);
    buildReportPath();
    QFile in(reportPath_);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        f_.setStatus(QStringLiteral(" Error  parser "));
        f_.Shape18->setBrushColor(Qt::red);
        f_.Shape18->show();
        return;
    }
    // A report older than TS.ts lists the programmes of an earlier recording.
    if (QFileInfo(reportPath_).lastModified() < QFileInfo(s.Paths.TsFileName).lastModified()) {
        f_.setStatus(QStringLiteral(" The report is older than TS.ts: press \"Get  PSI\" "));
        f_.Shape18->setBrushColor(Qt::red);
        f_.Shape18->show();
        return;
    }
    f_.ComboBox6->clear();
    f_.ComboBox6->setEnabled(true);
    f_.ComboBox6->setEditText(QStringLiteral("  -  "));
    f0_.Memo1->hide();
    f0_.Memo2->hide();
    f_.setStatus(QStringLiteral(" Show stream  ") + s.Site.SatFolder + QStringLiteral("  Transponder  ") + s.Tuning.FreqTag);
    f_.Memo1->clear();
    f0_.Memo2->clear();
    f_.TreeView1->clear();

    QStringList lines;
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    while (!text.atEnd()) lines << text.readLine();
    const bool readError = in.error() != QFileDevice::NoError;
    in.close();

    const ReportPage page = rewriteReport(lines);
    programmeCount_ = 0;
    f0_.Memo1->clear();
    for (const ProgrammeEntry& e : page.programmes) {
        ++programmeCount_;
        const QString line = programmeMemoLine(programmeCount_, e);
        f_.Memo1->appendPlainText(line);
        f0_.Memo1->appendPlainText(line);
        f_.ComboBox6->insertItem(programmeCount_ - 1, programmeBoxItem(e));
        auto* item = new QTreeWidgetItem(f_.TreeView1, QStringList{e.number + QStringLiteral("   ") + e.name});
        Q_UNUSED(item);
    }
    f0_.Memo2->setPlainText(page.lines.join(QLatin1Char('\n')));

    if (!readError) {
        f_.ComboBox6->setEnabled(true);
        if (f_.ComboBox6->count() > 0) {
            f_.ComboBox6->setCurrentIndex(0);
            f_.ComboBox6->setEditText(f_.ComboBox6->itemText(0));
            f_.SpinEdit2->setValue(programmeNumberOfItem(f_.ComboBox6->itemText(0)));
        }
        f_.setStatus(QStringLiteral("  Prepering table of the programs and SID  "));
        pumpMessages();
        // Our page replaces the analyser's report, written whole or not at all.
        const QByteArray bytes = (page.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        QString error;
        if (!saveFileAtomically(reportPath_, bytes, &error, MissingFolder::Fail)) {
            f_.setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
            return;
        }
    }
    if (programmeCount_ > 0)
        f0_.setWindowTitle(QStringLiteral("     Content  of  Stream  from ") + s.Site.SatFolder +
                              QStringLiteral("  Transponder ") + s.Tuning.FreqTag);
    f_.Shape18->setBrushColor(QColor(0, 255, 0));
    f_.Shape18->show();
    f_.setStatus(QStringLiteral("  Table of the programs and SID ready to use  "));
    showInBrowser(reportPath_);
}

void StreamController::Button51Click() {
    // The interactive analyser opens TS.ts through its file dialog and exports its HTML report
    // through its "Export SI" dialog, both steered by keystrokes; "Get  SID" then reads the report.
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    s.Stops.StopFlag = 0;
    f_.setStatus(QStringLiteral(" Parsing  ") + s.Site.SatFolder + QStringLiteral("  Transponder ") + s.Tuning.FreqTag);
    const QString tool = toolPath(ParserTool::TSRLite);
    if (!QFileInfo(tool).isFile()) {
        f_.setStatus(QStringLiteral(" TSReader Lite not found: ") + tool);
        return;
    }
    if (!x11.available()) {
        f_.setStatus(x11.unavailableText());
        return;
    }
    BusyCursor busy;
    buildReportPath();
    QFile::remove(reportPath_);
    outside_.TsrPid = launchProgram(tool, {}, s.Paths.ProgramDir);
    if (!outside_.TsrPid) {
        f_.setStatus(QStringLiteral(" Error  TSReader Lite ") + tool);
        return;
    }
    // A dialog's path goes in through the clipboard: Ctrl+V, Enter.
    auto enterPath = [&](WindowId dialog, const QString& path) {
        x11.activate(dialog);
        QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(path));
        x11.sendKeys(dialog, QStringLiteral("ctrl+a"));
        x11.sendKeys(dialog, QStringLiteral("ctrl+v"));
        clock.sleep(250);
        x11.sendKeys(dialog, QStringLiteral("Return"));
        clock.sleep(250);
        if (x11.exists(dialog)) x11.minimize(dialog);
    };
    // One of its dialogs, looked for up to 1.5 s; when it does not come, the status line says so.
    auto dialog = [&](const QString& title) {
        const WindowId w = waitForWindow(title, 15);
        clock.sleep(250);
        if (!w) f_.setStatus(QStringLiteral(" TSReader Lite: no window \"") + title + QStringLiteral("\" "));
        return w;
    };
    clock.sleep(1500);
    const WindowId open = dialog(QStringLiteral("Select Transport Stream File"));
    if (!open) return;
    QFile::remove(reportPath_);
    enterPath(open, s.Paths.TsFileName);
    // The analyser reads the file meanwhile.
    f_.Shape9->setBrushColor(QColor(0, 255, 0));
    f_.Shape9->setGeometry(5, f_.Shape9->y(), 422, f_.Shape9->height());
    f_.Shape9->show();
    while (f_.Shape9->width() > 4) {
        pumpMessages();
        clock.sleep(150);
        f_.Shape9->setGeometry(f_.Shape9->x() + 2, f_.Shape9->y(), f_.Shape9->width() - 2, f_.Shape9->height());
    }
    f_.Shape9->hide();
    // Ctrl+H in the analyser's window asks for the HTML export.
    if (const WindowId main = x11.findWindowOfProcess(outside_.TsrPid)) {
        x11.activate(main);
        x11.sendKeys(main, QStringLiteral("ctrl+h"));
    }
    const WindowId exportSi = dialog(QStringLiteral("Export SI"));
    if (!exportSi) return;
    enterPath(exportSi, reportPath_);
    if (f_.CheckBox47->isChecked()) {
        terminateProcess(outside_.TsrPid, 300);
        outside_.TsrPid = 0;
        clock.sleep(250);
        Button59Click();
    }
}

void StreamController::ComboBox6Click() {
    const QString item = f_.ComboBox6->currentText();
    f_.ComboBox6->setEditText(item);
    programmeTitle_ = programmeTitleOfItem(item);
    f_.SpinEdit2->setValue(programmeNumberOfItem(item));
    Button57Click();
    f_.Button42->show();
}

void StreamController::Button57Click() {
    SharedState& s = s_;
    Clock& clock = clock_;
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    if (!prepareVlcStart()) return;
    f_.setStatus(QStringLiteral(" Viewing  ") + s.Site.SatFolder + QStringLiteral("  Transponder ") + s.Tuning.FreqTag);
    const bool relay = f_.Timer5->isActive();
    if (!relay && !QFile::exists(s.Paths.TsFileName)) {
        f_.setStatus(kNoTsFileText);
        return;
    }
    const QStringList programme{QStringLiteral("--program"), QString::number(f_.SpinEdit2->value())};
    const QStringList look = vlcPreviewLook();
    const QStringList args =
        relay ? vlcRelayArguments(relayPort_, look, programme)
              : vlcQuietOptions() + QStringList{QStringLiteral("--language=en"), QStringLiteral("--input-repeat=4")} + look +
                    QStringList{s.Paths.TsFileName} + programme;
    const WindowId w = startVlcWindow(args, relay ? vlcRelayTitle(relayPort_) : kVlcFileTitle, 200);
    if (!w) return;
    if (QFile::exists(reportPath_)) {
        f0_.Edit22->setText(fileUrl(reportPath_) + QStringLiteral("#pmt_") + QString::number(f_.SpinEdit2->value()));
        links_.browse();
    }
    programmeTitle_ = (f_.ComboBox6->currentText() + QString(20, QLatin1Char(' '))).left(15);
    x11.setTitle(w, QStringLiteral("VLC  for  Skalvion      Program ") + QString::number(f_.SpinEdit2->value()) +
                        QStringLiteral("      ") + programmeTitle_ + QStringLiteral("   "));
    const QRect r = ui::freePlaceAmongShownWindows(kPlayerFrame, &f_, f_.stopsOfLongMeasurements());
    x11.move(w, r.x(), r.y());
    x11.resize(w, r.width(), r.height());
    x11.show(w);
    outside_.PlayerWindow = w;
    busy.release();

    // The preview runs for the chosen time (half an hour on the relay) or until a stop.
    f_.Timer6->setInterval(relay ? 1800000 : f_.SpinEdit21->value() * 1000);
    f_.Timer6->start();
    while (f_.Timer6->isActive() && s.Stops.StopFlag == 0) {
        pumpMessages();
        clock.sleep(200);
    }
    closeVlc();
}

void StreamController::Timer6Timer() { f_.Timer6->stop(); }

void StreamController::Button53Click() {
    const SharedState& s = s_;
    f_.setStatus(QStringLiteral(" Show stream  ") + s.Site.SatFolder + QStringLiteral("  Transponder  ") + s.Tuning.FreqTag);
    f0_.Panel1->show();
    f0_.Panel1->raise();
    f0_.Edit22->setText(fileUrl(reportPath_));
    links_.browse();
    f0_.setWindowTitle(QStringLiteral(" Skalvion       Content  of  Stream  ") + s.Site.SatFolder +
                          QStringLiteral("  Transponder  ") + s.Tuning.FreqTag);
}

void StreamController::Button54Click() {
    f0_.setWindowTitle(QStringLiteral(" Skalvion       R F   S P E C T R U M    "));
    f0_.Panel1->hide();
    f0_.Memo1->hide();
    f0_.Memo2->hide();
}

void StreamController::Button43Click() {
    if (outside_.PlayerPid) terminateProcess(outside_.PlayerPid, 300);
    endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
    outside_.PlayerWindow = 0;
    outside_.PlayerPid = 0;
    f_.Label38->setText(QStringLiteral(" "));
    f_.Label36->setText(QStringLiteral(" "));
}
