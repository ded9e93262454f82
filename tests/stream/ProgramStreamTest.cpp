// Capture, recording, relay and PSI/SI report in the real program: windows, device and the simulated
// sky of the program directory, in virtual time. Real clients check what the program produces:
// ffprobe reads TS.ts and the UDP relay, our analyser writes the report that "Get  SID" reads.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "FastProgram.h"
#include "stream/StreamRelay.h"
#include "StreamProgram.h"
#include "stream/ProgrammeList.h"

namespace {

// ffprobe's programmes of an input: service name by programme number.
std::map<int, QString> probeProgrammes(const QStringList& input) {
    QProcess p;
    p.start("ffprobe", QStringList{"-v", "error", "-show_entries", "program=program_id:program_tags=service_name",
                                   "-of", "compact=p=0:nk=0"} +
                           input);
    EXPECT_TRUE(p.waitForFinished(60000)) << "ffprobe did not end";
    std::map<int, QString> out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        // program_id=1|tag:service_name=News 24
        const QString id = line.section("program_id=", 1).section('|', 0, 0);
        const QString name = line.section("tag:service_name=", 1).section('|', 0, 0);
        if (!id.isEmpty()) out[id.toInt()] = name;
    }
    return out;
}

std::set<QString> namesOf(const std::map<int, QString>& programmes) {
    std::set<QString> names;
    for (const auto& [id, name] : programmes) names.insert(name);
    return names;
}

}  // namespace

TEST(ProgramStream, SetFiltersRecordsTheLimitAndTheRelayGoesOn) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.lock();
    ASSERT_TRUE(p.state().Tuning.LockText.endsWith("  H  29700  5/6  QPSK")) << p.state().Tuning.LockText.toStdString();
    f.Button55->click();

    EXPECT_EQ(c.recordingLimitKib(), recordingLimitKib(p.state().Tuning.SignalInfo.BitRate));
    EXPECT_TRUE(f.Edit17->text().startsWith(" Registred  TS file  ")) << f.Edit17->text().toStdString();
    EXPECT_FALSE(c.relay().recording());
    const qint64 size = QFileInfo(p.state().Paths.TsFileName).size();
    EXPECT_GT(size, qint64(c.recordingLimitKib()) * 1024);
    EXPECT_LE(size, qint64(c.recordingLimitKib() + 1) * 1024 + kRelayDatagramBytes);
    EXPECT_EQ(size % 188, 0);
    EXPECT_EQ(uint64_t(size), c.relay().recordedBytes());
    // The relay runs on after the file is closed.
    EXPECT_TRUE(f.Timer5->isActive());
    EXPECT_TRUE(c.relay().socketOpen());
    const uint64_t before = c.relay().byteTotal();
    for (int i = 0; i < 200 && c.relay().byteTotal() < before + 100000; ++i) QTest::qWait(10);
    EXPECT_GT(c.relay().byteTotal(), before + 100000);
    EXPECT_EQ(QFileInfo(p.state().Paths.TsFileName).size(), size);

    // The recorded file is a stream a player reads: ffprobe finds the scenario's services.
    EXPECT_EQ(namesOf(probeProgrammes({p.state().Paths.TsFileName})), kScenarioServices);

    // Both players are offered on the relay while it runs ...
    EXPECT_TRUE(f.Button41->isVisibleTo(&f));
    EXPECT_TRUE(f.Button44->isVisibleTo(&f));

    // Stop: the next tick of Timer5 removes the filter and closes the relay.
    f.Button12->click();
    c.Timer5Timer();
    // ... and neither once it has stopped (a player started then shows a black window).
    EXPECT_FALSE(f.Button41->isVisibleTo(&f));
    EXPECT_FALSE(f.Button44->isVisibleTo(&f));
    EXPECT_FALSE(f.Timer5->isActive());
    EXPECT_FALSE(c.relay().socketOpen());
    EXPECT_EQ(f.Edit17->text(), " Broadcast  was  stoped  ");
    const uint64_t stopped = c.relay().byteTotal();
    QTest::qWait(100);
    EXPECT_EQ(c.relay().byteTotal(), stopped);
}

// Every programme of the recording carries its test card: ffmpeg decodes a moving picture, 25 a
// second, without a decoding error (up to a second before the end: the recording stops at a chunk,
// in the middle of a picture).
TEST(ProgramStream, RecordedFileDecodesEveryProgrammesTestCard) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty() || !QFile::exists(QStringLiteral(SKALVION_PROGRAM_DIR) + "/TestCard/index.txt"))
        GTEST_SKIP() << "no ffmpeg, no test card clips";
    StreamProgram p;
    StreamController& c = p.stream();
    p.record();
    const std::map<int, QString> programmes = probeProgrammes({p.state().Paths.TsFileName});
    ASSERT_EQ(namesOf(programmes), kScenarioServices);
    // The file holds about 16 s of the carrier.
    const int seconds = int(double(c.relay().recordedBytes()) * 8 / p.state().Tuning.SignalInfo.BitRate) - 1;
    ASSERT_GE(seconds, 10);
    for (const auto& [number, name] : programmes) {
        SCOPED_TRACE(name.toStdString());
        QProcess decoder;
        decoder.start(ffmpeg, {"-nostdin", "-v", "error", "-t", QString::number(seconds), "-i", p.state().Paths.TsFileName, "-map",
                               QString("0:p:%1:v").arg(number), "-f", "framemd5", "-"});
        ASSERT_TRUE(decoder.waitForFinished(120000));
        EXPECT_EQ(decoder.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(decoder.readAllStandardError()), QString()) << "decoding errors";
        std::vector<QString> md5;
        for (const QString& line : QString::fromUtf8(decoder.readAllStandardOutput()).split('\n'))
            if (!line.startsWith('#') && line.count(',') >= 5) md5.push_back(line.section(',', 5).trimmed());
        EXPECT_GE(double(md5.size()), (seconds - 0.5) * 25);
        // A moving picture: neighbours differ.
        size_t changes = 0;
        for (size_t k = 1; k < md5.size(); ++k) changes += md5[k] != md5[k - 1];
        EXPECT_GE(changes + 1, md5.size());
    }
}

TEST(ProgramStream, StopStreamDuringSetFiltersClosesTheFileAndEndsTheRelay) {
    // "Stop Stream" is clicked while "Set Filters" processes messages: while it is still opening the
    // relay (it clears the stop flag again after that), or during the recording wait once 1 MB is in.
    struct Moment {
        const char* name;
        std::function<bool(StreamController&)> reached;
    };
    const Moment moments[] = {
        {"the relay just opened", [](StreamController& c) { return c.relay().socketOpen(); }},
        {"1 MB recorded", [](StreamController& c) { return c.relay().recording() && c.relay().recordedBytes() > 1000000; }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        StreamProgram p;
        TForm1& f = p.form();
        StreamController& c = p.stream();
        p.lock();
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, &f, [&] {
            if (m.reached(c)) {
                stopper.stop();
                f.Button12->click();
            }
        });
        stopper.start(0);
        f.Button55->click();
        // On a loaded machine the stream thread can fill the whole recording before the message loop
        // runs the stopper once: then there was nothing to stop early.
        if (stopper.isActive()) {
            std::cout << "[ SKIPPED  ] " << m.name << ": the recording ended before Stop Stream could be clicked\n";
            continue;
        }
        EXPECT_FALSE(c.relay().recording());
        const qint64 size = QFileInfo(p.state().Paths.TsFileName).size();
        EXPECT_LT(size, qint64(c.recordingLimitKib()) * 1024);
        EXPECT_EQ(uint64_t(size), c.relay().recordedBytes());
        EXPECT_TRUE(f.Edit17->text().startsWith(" Registred  TS file  ")) << f.Edit17->text().toStdString();
        // No player is offered on the stopped relay.
        EXPECT_FALSE(f.Button41->isVisibleTo(&f));
        EXPECT_FALSE(f.Button44->isVisibleTo(&f));
        c.Timer5Timer();
        EXPECT_FALSE(c.relay().socketOpen());
        EXPECT_EQ(f.Edit17->text(), " Broadcast  was  stoped  ");
    }
}

TEST(ProgramStream, ReportToolAndGetSidListTheScenarioProgrammes) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.record();

    f.Button56->click();  // Get PSI
    const QString report = c.reportPath();
    ASSERT_TRUE(QFile::exists(report)) << f.Edit17->text().toStdString();
    EXPECT_TRUE(report.endsWith("/Transponders/10971_H/" + p.state().Site.SatTag + "_10971_H.htm")) << report.toStdString();
    EXPECT_TRUE(f.Button59->isVisibleTo(&f));
    EXPECT_TRUE(f.Edit17->text().startsWith(" Created table PSI of stream from  "));

    f.Button59->click();  // Get SID
    EXPECT_EQ(f.Edit17->text(), "  Table of the programs and SID ready to use  ");
    ASSERT_EQ(f.ComboBox6->count(), 3);
    EXPECT_EQ(c.programmeCount(), 3);
    std::set<QString> names;
    std::map<int, QString> byNumber;
    for (int i = 0; i < 3; ++i) {
        const QString item = f.ComboBox6->itemText(i);
        names.insert(programmeTitleOfItem(item).trimmed());
        byNumber[programmeNumberOfItem(item)] = programmeTitleOfItem(item).trimmed();
    }
    EXPECT_EQ(names, kScenarioServices);
    // Numbers and names agree with what ffprobe reads from the same file.
    EXPECT_EQ(byNumber, probeProgrammes({p.state().Paths.TsFileName}));
    EXPECT_EQ(f.SpinEdit2->value(), programmeNumberOfItem(f.ComboBox6->itemText(0)));
    EXPECT_EQ(f.Memo1->toPlainText().split('\n').size(), 3);

    // The page on disk: our head, then the report up to its network part.
    QFile page(report);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(page.readAll()).split('\n');
    EXPECT_EQ(lines.mid(0, 7), reportPageHead());
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("<H3>Net"); }));
    // The browser panel shows it.
    EXPECT_TRUE(p.program->form0.Panel1->isVisibleTo(&p.program->form0));
    EXPECT_TRUE(p.program->form0.Edit22->text().startsWith("file:///"));

    QString dump;
    QTextStream out(&dump);
    c.dumpProgrammes({}, out);
    out.flush();
    const QStringList dumped = dump.trimmed().split('\n');
    ASSERT_EQ(dumped.size(), 3);
    for (const QString& line : dumped) {
        const QStringList w = line.split(' ');
        ASSERT_GE(w.size(), 4);
        EXPECT_EQ(w[0], "PROGRAMME");
        EXPECT_EQ(byNumber[w[2].toInt()], w.mid(3).join(' '));
    }
}

TEST(ProgramStream, GetSidWithoutAReportTurnsTheLampRed) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.state().Tuning.FreqTag = "12345_V";
    c.Button59Click();
    EXPECT_EQ(f.Edit17->text(), " Error  parser ");
    EXPECT_EQ(f.Shape18->brushColor(), QColor(Qt::red));
}

// Without TS.ts, without the outside tool and without an X11 display (the offscreen platform)
// every control of the stream group says in the status line why it cannot run.
TEST(ProgramStream, ControlsThatCannotRunSayWhyInTheStatusLine) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    QFile::remove(p.state().Paths.TsFileName);
    const QString noDisplay = " No X11 display: windows of other programs cannot be found or placed ";
    struct Row {
        const char* control;
        std::function<void()> click;
        QString status;  // the status line starts with it
    };
    const Row rows[] = {
        {"Get  PSI", [&] { c.Button56Click(); }, " No TS file: "},
        {"TSReader Lite", [&] { c.Button51Click(); }, " TSReader Lite not found: "},
        {"Show Program №", [&] { c.Button57Click(); }, noDisplay},
        {"Start  VLC", [&] { c.Button41Click(); }, noDisplay},
        {"Start  MPC-BE", [&] { c.Button44Click(); }, noDisplay},
        {"Screen Shot of the player", [&] { c.Button42Click(); }, noDisplay},
        {"Screen Shot of an analyser", [&] { c.Button7Click(); }, noDisplay},
        {"TSReader", [&] { c.Button58Click(); }, " No TS file: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        f.setStatus("before");
        row.click();
        EXPECT_TRUE(f.Edit17->text().startsWith(row.status)) << f.Edit17->text().toStdString();
    }
}

// The relay read by a real client on the relay's port while the program relays the carrier.
TEST(ProgramStreamRelay, FfprobeOnTheUdpRelayFindsTheScenarioProgrammes) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    p.lock();
    c.setRelayPort(freeRelayPort());
    f.Button55->click();
    ASSERT_TRUE(c.relay().socketOpen());
    // In virtual time the stream comes as fast as the relay sends it: a large socket buffer, and
    // enough of the stream read to meet the service table (once a second of stream time).
    const auto programmes = probeProgrammes(
        {"-probesize", "60000000", "-analyzeduration", "20000000", "-i",
         QString("udp://127.0.0.1:%1?timeout=20000000&buffer_size=67108864&fifo_size=1000000&overrun_nonfatal=1")
             .arg(c.relayPort())});
    EXPECT_EQ(namesOf(programmes), kScenarioServices);
    EXPECT_GT(c.relay().datagramsSent(), 0u);
}
