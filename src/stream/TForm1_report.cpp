// PSI/SI report of TS.ts: "Get  PSI" runs the analyser, "Get  SID" rewrites its report into our page
// and fills the programme lists; the page is shown in the spectrum window's browser panel, and a
// programme can be previewed in VLC.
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
#include "ui/BusyCursor.h"
#include "ui/FormBuild.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
const QString kNoTsFileText = QStringLiteral(" No TS file: lock a carrier and press \"Set Filters\" first ");

QString fileUrl(const QString& path) { return QStringLiteral("file:///") + path; }

// Shows a page in the spectrum window's browser: hidden, navigated twice 100 ms apart, shown.
void showInBrowser(TForm0* f0, const QString& path) {
    if (!f0) return;
    f0->Edit22->setText(fileUrl(path));
    f0->WebBrowser1->hide();
    f0->Button47Click();
    f0->WebBrowser1->show();
    f0->Panel1->show();
    f0->Panel1->raise();
}
}  // namespace

QString TForm1::buildReportPath() {
    const SharedState& s = state_;
    ReportPath = reportPath(s.ProgramDir, s.SatFolder, s.SatTag, s.FreqTag);
    QDir().mkpath(QFileInfo(ReportPath).absolutePath());
    return ReportPath;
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

void TForm1::Button56Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    if (!QFile::exists(s.TsFileName)) {
        setStatus(kNoTsFileText);
        return;
    }
    Button59->hide();
    BusyCursor busy;
    s.StopFlag = 0;
    ProgrammeTitle = QStringLiteral(" ");
    buildReportPath();
    // The report of an earlier recording must not stand for this one: it goes now, and only an
    // analysis that succeeds leaves a report.
    QFile::remove(ReportPath);
    // The analyser writes the report of the recorded file; it runs as a child, so its end and exit
    // code are known.
    QString tool = toolPath(ParserTool::TSR);
    if (QFileInfo(tool).isRelative()) tool = s.ProgramDir + QLatin1Char('/') + tool;
    QProcess analyser;
    analyser.setProgram(tool);
    analyser.setArguments(splitParameters(QStringLiteral(" -s TSReader_File -H ")) << ReportPath << s.TsFileName);
    analyser.setWorkingDirectory(s.ProgramDir);
    analyser.setStandardOutputFile(QProcess::nullDevice());
    analyser.start();
    if (!analyser.waitForStarted()) {
        setStatus(QStringLiteral(" Error  parser ") + tool + QStringLiteral(": ") + analyser.errorString() +
                  QLatin1Char(' '));
        return;
    }
    pumpMessages();
    setStatus(QStringLiteral(" Creating table PSI of stream from  ") + s.SatFolder + QStringLiteral("  Transponder  ") +
              s.FreqTag);
    Shape9->setBrushColor(ui::kSkyBlue);
    Shape9->setGeometry(7, Shape9->y(), 30, Shape9->height());
    Shape9->show();
    // The analyser works through the file at its own pace; the bar moves until it has ended.
    // A real wait (the analyser is a real process even when the program's clock is virtual).
    while (analyser.state() != QProcess::NotRunning && !QCoreApplication::closingDown()) {
        pumpMessages();
        if (analyser.waitForFinished(clock.isVirtual() ? 20 : 500)) break;
        int w = Shape9->width() + 15;
        if (w > 423) w = 10;
        Shape9->resize(w, Shape9->height());
    }
    Shape9->hide();
    // Closing the program meanwhile ends the analyser (the process object kills it on the way out).
    if (analyser.state() != QProcess::NotRunning) return;
    const QString failure = analyserFailure(analyser, lastLine(analyser.readAllStandardError()), ReportPath);
    if (!failure.isEmpty()) {
        QFile::remove(ReportPath);  // whatever it left is no report
        setStatus(QStringLiteral(" Table PSI not created: ") + failure + QLatin1Char(' '));
        return;
    }
    setStatus(QStringLiteral(" Created table PSI of stream from  ") + s.SatFolder + QStringLiteral("  Transponder  ") +
              s.FreqTag);
    if (Form0) Form0->Edit22->setText(fileUrl(ReportPath));
    clock.sleep(250);
    Button59->show();
    pumpMessages();
    showInBrowser(Form0, ReportPath);
}

void TForm1::Button59Click() {
    SharedState& s = state_;
    BusyCursor busy;
    s.StopFlag = 0;
    ProgrammeTitle = QStringLiteral(" ");
    setStatus(QStringLiteral(" Parsing  ") + s.SatFolder + QStringLiteral("  Transponder ") + s.FreqTag);
    buildReportPath();
    QFile in(ReportPath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setStatus(QStringLiteral(" Error  parser "));
        Shape18->setBrushColor(Qt::red);
        Shape18->show();
        return;
    }
    // A report older than TS.ts lists the programmes of an earlier recording.
    if (QFileInfo(ReportPath).lastModified() < QFileInfo(s.TsFileName).lastModified()) {
        setStatus(QStringLiteral(" The report is older than TS.ts: press \"Get  PSI\" "));
        Shape18->setBrushColor(Qt::red);
        Shape18->show();
        return;
    }
    ComboBox6->clear();
    ComboBox6->setEnabled(true);
    ComboBox6->setEditText(QStringLiteral("  -  "));
    if (Form0) {
        Form0->Memo1->hide();
        Form0->Memo2->hide();
    }
    setStatus(QStringLiteral(" Show stream  ") + s.SatFolder + QStringLiteral("  Transponder  ") + s.FreqTag);
    Memo1->clear();
    if (Form0) Form0->Memo2->clear();
    TreeView1->clear();

    QStringList lines;
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    while (!text.atEnd()) lines << text.readLine();
    const bool readError = in.error() != QFileDevice::NoError;
    in.close();

    const ReportPage page = rewriteReport(lines);
    ProgrammeCount = 0;
    if (Form0) Form0->Memo1->clear();
    for (const ProgrammeEntry& e : page.programmes) {
        ++ProgrammeCount;
        const QString line = programmeMemoLine(ProgrammeCount, e);
        Memo1->appendPlainText(line);
        if (Form0) Form0->Memo1->appendPlainText(line);
        ComboBox6->insertItem(ProgrammeCount - 1, programmeBoxItem(e));
        auto* item = new QTreeWidgetItem(TreeView1, QStringList{e.number + QStringLiteral("   ") + e.name});
        Q_UNUSED(item);
    }
    if (Form0) Form0->Memo2->setPlainText(page.lines.join(QLatin1Char('\n')));

    if (!readError) {
        ComboBox6->setEnabled(true);
        if (ComboBox6->count() > 0) {
            ComboBox6->setCurrentIndex(0);
            ComboBox6->setEditText(ComboBox6->itemText(0));
            SpinEdit2->setValue(programmeNumberOfItem(ComboBox6->itemText(0)));
        }
        setStatus(QStringLiteral("  Prepering table of the programs and SID  "));
        pumpMessages();
        // Our page replaces the analyser's report, written whole or not at all.
        const QByteArray bytes = (page.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        QString error;
        if (!saveFileAtomically(ReportPath, bytes, &error, MissingFolder::Fail)) {
            setStatus(QStringLiteral(" ") + error + QStringLiteral(" "));
            return;
        }
    }
    if (ProgrammeCount > 0 && Form0)
        Form0->setWindowTitle(QStringLiteral("     Content  of  Stream  from ") + s.SatFolder +
                              QStringLiteral("  Transponder ") + s.FreqTag);
    Shape18->setBrushColor(QColor(0, 255, 0));
    Shape18->show();
    setStatus(QStringLiteral("  Table of the programs and SID ready to use  "));
    showInBrowser(Form0, ReportPath);
}

void TForm1::Button51Click() {
    // The interactive analyser opens TS.ts through its file dialog and exports its HTML report
    // through its "Export SI" dialog, both steered by keystrokes; "Get  SID" then reads the report.
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    s.StopFlag = 0;
    setStatus(QStringLiteral(" Parsing  ") + s.SatFolder + QStringLiteral("  Transponder ") + s.FreqTag);
    const QString tool = toolPath(ParserTool::TSRLite);
    if (!QFileInfo(tool).isFile()) {
        setStatus(QStringLiteral(" TSReader Lite not found: ") + tool);
        return;
    }
    if (!x11.available()) {
        setStatus(x11.unavailableText());
        return;
    }
    BusyCursor busy;
    buildReportPath();
    QFile::remove(ReportPath);
    TsrPid = launchProgram(tool, {}, s.ProgramDir);
    if (!TsrPid) {
        setStatus(QStringLiteral(" Error  TSReader Lite ") + tool);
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
        if (!w) setStatus(QStringLiteral(" TSReader Lite: no window \"") + title + QStringLiteral("\" "));
        return w;
    };
    clock.sleep(1500);
    const WindowId open = dialog(QStringLiteral("Select Transport Stream File"));
    if (!open) return;
    QFile::remove(ReportPath);
    enterPath(open, s.TsFileName);
    // The analyser reads the file meanwhile.
    Shape9->setBrushColor(QColor(0, 255, 0));
    Shape9->setGeometry(5, Shape9->y(), 422, Shape9->height());
    Shape9->show();
    while (Shape9->width() > 4) {
        pumpMessages();
        clock.sleep(150);
        Shape9->setGeometry(Shape9->x() + 2, Shape9->y(), Shape9->width() - 2, Shape9->height());
    }
    Shape9->hide();
    // Ctrl+H in the analyser's window asks for the HTML export.
    if (const WindowId main = x11.findWindowOfProcess(TsrPid)) {
        x11.activate(main);
        x11.sendKeys(main, QStringLiteral("ctrl+h"));
    }
    const WindowId exportSi = dialog(QStringLiteral("Export SI"));
    if (!exportSi) return;
    enterPath(exportSi, ReportPath);
    if (CheckBox47->isChecked()) {
        terminateProcess(TsrPid, 300);
        TsrPid = 0;
        clock.sleep(250);
        Button59Click();
    }
}

void TForm1::ComboBox6Click() {
    const QString item = ComboBox6->currentText();
    ComboBox6->setEditText(item);
    ProgrammeTitle = programmeTitleOfItem(item);
    SpinEdit2->setValue(programmeNumberOfItem(item));
    Button57Click();
    Button42->show();
}

void TForm1::Button57Click() {
    SharedState& s = state_;
    Clock& clock = appClock();
    const WindowSteering& x11 = WindowSteering::instance();
    BusyCursor busy;
    if (!prepareVlcStart()) return;
    setStatus(QStringLiteral(" Viewing  ") + s.SatFolder + QStringLiteral("  Transponder ") + s.FreqTag);
    const bool relay = Timer5->isActive();
    if (!relay && !QFile::exists(s.TsFileName)) {
        setStatus(kNoTsFileText);
        return;
    }
    const QStringList programme{QStringLiteral("--program"), QString::number(SpinEdit2->value())};
    const QStringList look = vlcPreviewLook();
    const QStringList args =
        relay ? vlcRelayArguments(RelayPort, look, programme)
              : vlcQuietOptions() + QStringList{QStringLiteral("--language=en"), QStringLiteral("--input-repeat=4")} + look +
                    QStringList{s.TsFileName} + programme;
    const WindowId w = startVlcWindow(args, relay ? vlcRelayTitle(RelayPort) : kVlcFileTitle, 200);
    if (!w) return;
    if (QFile::exists(ReportPath) && Form0) {
        Form0->Edit22->setText(fileUrl(ReportPath) + QStringLiteral("#pmt_") + QString::number(SpinEdit2->value()));
        Form0->Button47Click();
    }
    ProgrammeTitle = (ComboBox6->currentText() + QString(20, QLatin1Char(' '))).left(15);
    x11.setTitle(w, QStringLiteral("VLC  for  Skalvion      Program ") + QString::number(SpinEdit2->value()) +
                        QStringLiteral("      ") + ProgrammeTitle + QStringLiteral("   "));
    if (Form0) {
        x11.move(w, Form0->x() + 400, Form0->y());
        x11.resize(w, 965, Form0->height());
    }
    x11.show(w);
    PlayerWindow = w;
    busy.release();

    // The preview runs for the chosen time (half an hour on the relay) or until a stop.
    Timer6->setInterval(relay ? 1800000 : SpinEdit21->value() * 1000);
    Timer6->start();
    while (Timer6->isActive() && s.StopFlag == 0) {
        pumpMessages();
        clock.sleep(200);
    }
    closeVlc();
}

void TForm1::Timer6Timer() { Timer6->stop(); }

void TForm1::Button53Click() {
    const SharedState& s = state_;
    setStatus(QStringLiteral(" Show stream  ") + s.SatFolder + QStringLiteral("  Transponder  ") + s.FreqTag);
    if (!Form0) return;
    Form0->Panel1->show();
    Form0->Panel1->raise();
    Form0->Edit22->setText(fileUrl(ReportPath));
    Form0->Button47Click();
    Form0->setWindowTitle(QStringLiteral(" Skalvion       Content  of  Stream  ") + s.SatFolder +
                          QStringLiteral("  Transponder  ") + s.FreqTag);
}

void TForm1::Button54Click() {
    if (!Form0) return;
    Form0->setWindowTitle(QStringLiteral(" Skalvion       R F   S P E C T R U M    "));
    Form0->Panel1->hide();
    Form0->Memo1->hide();
    Form0->Memo2->hide();
}

void TForm1::Button43Click() {
    if (PlayerPid) terminateProcess(PlayerPid, 300);
    endStartedProcessesNamed(playerExecutableName(toolPath(ParserTool::VLC)));
    PlayerWindow = 0;
    PlayerPid = 0;
    Label38->setText(QStringLiteral(" "));
    Label36->setText(QStringLiteral(" "));
}
