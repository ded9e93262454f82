// The installation report and the signal log in the real program under virtual time (--fast) on the
// simulated sky: the report after a scan of both polarizations (files, rows, verdicts, margins against
// the scenario's Es/N0), and a log through a scripted fade.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <map>

#include "FastProgram.h"
#include "config/FrequencyPlanController.h"
#include "ProgramRun.h"
#include "app/Automation.h"
#include "app/Program.h"
#include "config/IniFile.h"
#include "report/ReportController.h"
#include "report/SignalLog.h"
#include "report/SignalLogController.h"
#include "spectrum/Registration.h"
#include "ui/SignalLogWindow.h"
#include "ui/TForm0.h"
#include "spectrum/RegistrationController.h"

namespace {

// The transponders of one satellite of a scenario file: (polarization, RF kHz) -> Es/N0 (CN=, dB).
std::map<std::pair<QChar, int32_t>, double> scenarioEsNo(const QString& skyFile, const QString& section) {
    std::map<std::pair<QChar, int32_t>, double> out;
    QFile f(skyFile);
    if (!f.open(QIODevice::ReadOnly)) return out;
    bool inSection = false;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) inSection = line == "[" + section + "]";
        if (!inSection || !QRegularExpression(QStringLiteral("^T\\d+=")).match(line).hasMatch()) continue;
        const QStringList fields = line.mid(line.indexOf('=') + 1).split(',');
        for (const QString& field : fields)
            if (field.startsWith(QStringLiteral("CN=")))
                out[{fields[1].at(0), fields[0].toInt()}] = field.mid(3).toDouble();
    }
    return out;
}

QString runScript(FastProgram& p, const QString& text) {
    QString output;
    QTextStream out(&output);
    Automation automation(p.program->state, p.dialogs, out);
    p.program->attach(automation);
    const bool ok = automation.runText(text);
    out.flush();
    return ok ? output : QStringLiteral("ERROR line %1: %2").arg(automation.errorLine()).arg(automation.error());
}

TEST(InstallationReport, AfterAScanOfBothPolarizationsRowsVerdictsAndMarginsAgreeWithTheSky) {
    FastProgram p;
    TForm1& f1 = p.program->form1;
    TForm0& f0 = p.program->form0;
    f0.FromSpectrum->setChecked(false);
    f1.RadioGroup1->setItemIndex(kMode6Mhz);
    p.program->registration->RadioGroup1Click();
    for (int pol : {0, 1}) {
        f1.ComboBox1->setCurrentIndex(pol);
        p.program->frequencyPlan->ComboBox1Change();
        f1.Button38->click();  // "  Spectrum   "
        f0.Button5->click();   // "Blindscan"
    }
    const SharedState& s = p.program->state;
    ASSERT_GE(s.Found.TransponderCount, 20) << f1.Edit17->text().toStdString();

    const QString out = runScript(p, QStringLiteral("click TForm1.ReportButton\ndump report\n"));
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << out.toStdString();
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("REPORT "))) << out.toStdString();
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("PDF ")));
    const QString html = lines[0].mid(7), pdf = lines[1].mid(4);
    EXPECT_TRUE(html.contains(QStringLiteral("/Satellites/") + s.Site.SatFolder + QStringLiteral("/Reports/") + s.Site.SatFolder + "_"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("_\\d{10}\\.html$")).match(html).hasMatch()) << html.toStdString();
    EXPECT_EQ(QFileInfo(pdf).completeBaseName(), QFileInfo(html).completeBaseName());
    EXPECT_TRUE(readAll(html).startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
    EXPECT_TRUE(f1.Edit17->text().contains(html)) << f1.Edit17->text().toStdString();
    // The H and V spectra are in the page.
    EXPECT_EQ(readAll(html).count("data:image/png;base64,"), 2);

    int rowLines = 0;
    for (const QString& l : lines) rowLines += l.startsWith(QStringLiteral("ROW ")) ? 1 : 0;
    EXPECT_EQ(rowLines, s.Found.TransponderCount);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("SUMMARY pass=")));

    // Margins against the scenario's truth: Es/N0 of the sky less the MODCOD's required Es/N0.
    const auto truth = scenarioEsNo(p.dir.path() + "/Sky.ini", QStringLiteral("Sat") + s.Site.SatCode);
    ASSERT_FALSE(truth.empty());
    const InstallationReport report = p.program->report->buildReport();
    int compared = 0;
    for (const ReportRow& r : report.rows) {
        EXPECT_EQ(r.verdict, linkVerdict(r.marginDb, r.locked, report.thresholds));
        const QChar pol = r.vertical ? 'V' : 'H';
        for (const auto& [key, esno] : truth) {
            if (key.first != pol || std::abs(key.second / 1000.0 - r.freqMhz) > 1.0) continue;
            const double trueMargin = esno - r.requiredEsNoDb;
            if (trueMargin < 0.5 || !r.marginDb) continue;  // the scan keeps no margin below 0
            EXPECT_NEAR(*r.marginDb, trueMargin, 1.0) << r.freqMhz << " " << pol.toLatin1();
            ++compared;
        }
    }
    EXPECT_GE(compared, 12);
}

// The built sky with a timed fade of a satellite, in a library of its own: a copy of the library in
// a folder with that sky, so that the scenario loads afresh whatever this process loaded before.
struct FadeSkyLibrary {
    QTemporaryDir dir;
    TunerDevice device;
    explicit FadeSkyLibrary(const QString& events) {
        const QString built = QStringLiteral(SKALVION_PROGRAM_DIR);
        QFile::copy(built + "/libStreamReader.so", dir.filePath("libStreamReader.so"));
        QFile sky(built + "/Sky.ini"), out(dir.filePath("Sky.ini"));
        if (sky.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(sky.readAll() + "\n[Events]\n" + events.toUtf8());
        out.close();
        device.load(dir.filePath("libStreamReader.so"));
    }
};

TEST(SignalLog, AScriptLogsAFadeOfSixDecibelsAsADropOfTheLevelAndTheSnr) {
    // 6 dB on the satellite of the tuned carrier from 300 s to 600 s of the library's clock.
    FadeSkyLibrary sky(QStringLiteral("E1=300,Fade,0049,6.0,600\n"));
    ASSERT_TRUE(sky.device.isLoaded());
    FastProgram p(&sky.device);
    const int64_t clockStartMs = p.clock.now().toMSecsSinceEpoch() - p.clock.nowMs();
    const QString out = runScript(p, QStringLiteral("set TForm1.Edit23 10757000\n"
                                                    "choose TForm1.ComboBox1 0\n"
                                                    "click TForm1.Button13\n"
                                                    "set TForm1.LogSeconds 10\n"
                                                    "click TForm1.LogBox\n"
                                                    "wait 900000\n"
                                                    "dump log\n"));
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("LOG "))) << out.toStdString();
    const QString path = lines[0].mid(4);
    EXPECT_TRUE(path.contains(QStringLiteral("/Logs/10757_H_"))) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList csv = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_EQ(csv[0], signalLogHeader());
    EXPECT_EQ(lines[1], QStringLiteral("LAST ") + csv.last());
    // 900 s at one line every 10 s.
    EXPECT_GE(csv.size() - 1, 88);
    EXPECT_LE(csv.size() - 1, 91);
    double clear[2] = {0, 0}, faded[2] = {0, 0};
    int nClear = 0, nFaded = 0;
    QDateTime previous;
    for (int i = 1; i < csv.size(); ++i) {
        const auto sample = parseSignalLogLine(csv[i]);
        ASSERT_TRUE(sample) << csv[i].toStdString();
        // In time order, 10 s apart (the meters' tick falls on the 0.5 s grid).
        if (previous.isValid()) {
            EXPECT_NEAR(previous.secsTo(sample->time), 10, 1) << csv[i].toStdString();
        }
        previous = sample->time;
        const double t = (sample->time.toMSecsSinceEpoch() - clockStartMs) / 1000.0;
        EXPECT_TRUE(sample->locked) << csv[i].toStdString();
        if ((t > 30 && t < 280) || t > 620) {
            clear[0] += sample->levelDbm, clear[1] += sample->snrDb, ++nClear;
        } else if (t > 320 && t < 580) {
            faded[0] += sample->levelDbm, faded[1] += sample->snrDb, ++nFaded;
        }
    }
    ASSERT_GE(nClear, 40);
    ASSERT_GE(nFaded, 20);
    const double levelDrop = clear[0] / nClear - faded[0] / nFaded, snrDrop = clear[1] / nClear - faded[1] / nFaded;
    std::printf("level drop %.2f dB, SNR drop %.2f dB\n", levelDrop, snrDrop);
    EXPECT_NEAR(levelDrop, 6.0, 1.0);
    EXPECT_GT(snrDrop, 3.0);
    // The strip chart holds the log's samples.
    ASSERT_NE(p.program->signalLog->window(), nullptr);
    EXPECT_EQ(p.program->signalLog->samples().size(), size_t(csv.size() - 1));
}

}  // namespace

namespace {

// A program closed with "Log" ticked logs again at its next start, into a new file; the interval and
// "Open after saving" come back too.
TEST(SignalLog, ARestartWithLogTickedStartsANewFile) {
    ProgramDir dir;
    QString firstPath;
    {
        ProgramRun run(dir);
        run.f().LogSeconds->setValue(5);
        run.f().ReportOpen->setChecked(true);
        run.f().LogBox->click();
        run.clock.sleepWithTicks(60000);
        ASSERT_FALSE(run.program->signalLog->samples().empty());
        QString out;
        QTextStream stream(&out);
        ASSERT_TRUE(run.program->signalLog->dumpLog({}, stream).isEmpty());
        stream.flush();
        firstPath = out.section('\n', 0, 0).mid(4);
    }
    IniFile ini;
    ini.load(dir.ini());
    EXPECT_EQ(ini.readString("REPORT", "Log", ""), "1");
    EXPECT_EQ(ini.readString("REPORT", "LogSeconds", ""), "5");
    ProgramRun again(dir);
    EXPECT_TRUE(again.f().LogBox->isChecked());
    EXPECT_TRUE(again.f().ReportOpen->isChecked());
    EXPECT_EQ(again.f().LogSeconds->value(), 5);
    again.clock.sleepWithTicks(30000);
    QString out;
    QTextStream stream(&out);
    ASSERT_TRUE(again.program->signalLog->dumpLog({}, stream).isEmpty());
    stream.flush();
    const QString secondPath = out.section('\n', 0, 0).mid(4);
    EXPECT_NE(secondPath, firstPath);
    // The first file is whole and untouched by the second run.
    const QStringList first = QString::fromUtf8(readAll(firstPath)).split('\n', Qt::SkipEmptyParts);
    EXPECT_NEAR(first.size() - 1, 12, 1);  // 60 s at one line every 5 s
    const QStringList second = QString::fromUtf8(readAll(secondPath)).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(second.size(), 2);
    EXPECT_EQ(second[0], signalLogHeader());
    again.f().ReportOpen->setChecked(false);  // no viewer is started by the closing run's settings
}

}  // namespace
