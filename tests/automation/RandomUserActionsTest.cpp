// Seeded random sequences of user actions run through the script interpreter of the real program,
// headless and in virtual time (--fast), each in a program directory of its own. A crash, a hang
// or a sanitizer report fails the test and prints the seed and the sequence; a command the program
// refuses (a disabled control) only ends that sequence early.
//
// SKALVION_RANDOM_SEED=N runs the sequence of seed N alone (to replay one that failed);
// SKALVION_RANDOM_RUNS=N runs N sequences per batch instead of the default.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>

namespace {

using Rng = std::mt19937;

int below(Rng& r, int n) { return int(r() % uint32_t(n)); }

template <size_t N>
QString oneOf(Rng& r, const char* const (&options)[N]) {
    return QString::fromLatin1(options[below(r, int(N))]);
}

// Carriers of the default sky and frequencies between them (kHz), for the commands that take one.
const char* const kFrequencies[] = {"10727000", "10757000", "10971000", "11304000", "11727500",
                                    "11881000", "12302000", "12604000", "11000000", "12100000"};
// Satellite positions with a table in the program directory.
const char* const kPositions[] = {"0049", "0130", "0192", "0400", "3592"};

struct Action {
    const char* name;
    int weight;  // how often it is drawn, against the others
    std::function<QStringList(Rng&)> lines;
};

// What a user does, as script lines. Save dialogs get the names they propose; questions a "no".
// The stream's actions are quick and come often, so that they meet each other and the long runs.
const Action kActions[] = {
    {"tune", 2, [](Rng& r) { return QStringList{QString("choose TForm1.ComboBox4 %1").arg(below(r, 12)), "click TForm1.Button13"}; }},
    {"lock", 3, [](Rng&) { return QStringList{"click TForm1.Button62"}; }},
    {"record", 3, [](Rng&) { return QStringList{"click TForm1.Button55"}; }},
    {"stop", 3, [](Rng& r) {
         QStringList l{"click TForm1.Button12"};
         if (below(r, 2)) l << "wait 30000";
         return l;
     }},
    {"PSI", 2, [](Rng&) { return QStringList{"click TForm1.Button56", "click TForm1.Button59"}; }},
    {"feed report", 1, [](Rng& r) { return QStringList{"set TForm1.Edit23 " + oneOf(r, kFrequencies), "click TForm1.Button32"}; }},
    {"registration", 1, [](Rng& r) {
         return QStringList{QString("choose TForm1.ComboBox1 %1").arg(below(r, 2)), "choose TForm1.RadioGroup1 2",
                            "click TForm1.Button38"};
     }},
    {"scan", 1, [](Rng&) { return QStringList{"click TForm0.Button5"}; }},
    {"HR", 1, [](Rng& r) {
         const int start = 10700 + 50 * below(r, 38);
         return QStringList{QString("choose TForm1.ComboBox1 %1").arg(below(r, 2)), QString("set TForm1.Edit13 %1").arg(start),
                            QString("set TForm1.Edit14 %1").arg(start + 100), "click TForm1.Button45",
                            "choose TForm1.RadioGroup1 3", "click TForm1.Button38"};
     }},
    {"dynamic", 1, [](Rng& r) {
         return QStringList{"set TForm1.Edit23 " + oneOf(r, kFrequencies), "click TForm1.Button34"};
     }},
    {"beam pattern", 1, [](Rng&) { return QStringList{"answer no", "click TForm1.Button49"}; }},
    {"fine tune", 1, [](Rng&) { return QStringList{"answer no", "click TForm1.Button48"}; }},
    {"band", 1, [](Rng& r) { return QStringList{QString("choose TForm1.ComboBox7 %1").arg(below(r, 15))}; }},
    {"satellite", 1, [](Rng& r) {
         return QStringList{"set TForm1.Edit1 " + oneOf(r, kPositions), "click TForm1.Button3", "wait 15000"};
     }},
    {"save", 1, [](Rng&) {
         return QStringList{"file suggested", "file suggested", "file suggested", "click TForm0.Button3"};
     }},
};

struct Sequence {
    uint32_t seed = 0;
    QStringList actions;
    QString script;

    QString text() const {
        return QString("seed %1: %2\n--- script ---\n%3").arg(seed).arg(actions.join(", "), script);
    }
};

constexpr int kActionsPerSequence = 10;

const Action& drawAction(Rng& r) {
    int total = 0;
    for (const Action& a : kActions) total += a.weight;
    int at = below(r, total);
    for (const Action& a : kActions) {
        if (at < a.weight) return a;
        at -= a.weight;
    }
    return kActions[0];
}

Sequence makeSequence(uint32_t seed) {
    Rng r(seed);
    Sequence s;
    s.seed = seed;
    for (int i = 0; i < kActionsPerSequence; ++i) {
        const Action& a = drawAction(r);
        s.actions << a.name;
        s.script += "# " + QString(a.name) + "\n" + a.lines(r).join('\n') + "\n";
    }
    return s;
}

// A program directory of its own: the program (a hard link where the file system allows it, since
// the program's folder is that of its executable file), the tuner library and the data it reads.
bool makeProgramDir(const QString& dir) {
    const QString built = SKALVION_PROGRAM_DIR;
    const QByteArray from = QFile::encodeName(built + "/Skalvion_2"), to = QFile::encodeName(dir + "/Skalvion_2");
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(built + "/Skalvion_2", dir + "/Skalvion_2"))
        return false;
    for (const char* name : {"libStreamReader.so", "Sky.ini", "Positions", "TestCard", "tsreport", "ENG", "RUS"})
        if (QFileInfo::exists(built + "/" + name)) QFile::link(built + "/" + name, dir + "/" + name);
    return true;
}

struct Outcome {
    bool fault = false;
    QString what;  // the fault, or where the script ended early
};

// Runs one sequence; a fault is a crash, a hang, a sanitizer report or an exit the script does not
// explain.
Outcome run(const Sequence& s) {
    QTemporaryDir dir(QDir::currentPath() + "/random-actions-XXXXXX");
    if (!dir.isValid() || !makeProgramDir(dir.path())) return {true, "cannot make a program directory"};
    const QString scriptPath = dir.path() + "/actions.script";
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly)) return {true, "cannot write the script"};
    script.write(s.script.toUtf8());
    script.close();

    QProcess p;
    p.setWorkingDirectory(dir.path());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LIBC_FATAL_STDERR_", "1");  // the C library's own abort messages on standard error
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(dir.path() + "/Skalvion_2", {"--fast", "--script", scriptPath});
    if (!p.waitForStarted(60000)) return {true, "the program did not start: " + p.errorString()};
    // Virtual time: even the long measurements take seconds; ten minutes is a hang.
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished(10000);
        return {true, "no end after 10 minutes (hang)\n" + QString::fromLocal8Bit(p.readAllStandardError()).right(4000)};
    }
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    static const QRegularExpression sanitizer(
        "ERROR: (Address|Leak|Thread|Memory)Sanitizer|WARNING: ThreadSanitizer|runtime error:|SUMMARY: \\w+Sanitizer");
    if (p.exitStatus() == QProcess::CrashExit)
        return {true, QString("crashed (signal %1)\n").arg(p.exitCode()) + err.right(8000)};
    if (sanitizer.match(err).hasMatch()) return {true, "sanitizer report\n" + err.right(8000)};
    if (p.exitCode() == 0) return {};
    // A command the program refused ends the script with its line: "FILE:LINE: reason".
    static const QRegularExpression refused("actions\\.script:\\d+: [^\\n]+");
    const QRegularExpressionMatch m = refused.match(err);
    if (p.exitCode() == 1 && m.hasMatch()) return {false, m.captured(0)};
    return {true, QString("exit code %1\n").arg(p.exitCode()) + err.right(8000)};
}

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// Each batch runs its own fixed seeds, so a run is repeatable: four batches of six sequences of ten
// actions, each sequence a start of the program.
class RandomUserActions : public ::testing::TestWithParam<int> {};

TEST_P(RandomUserActions, NoSequenceCrashesHangsOrTripsASanitizer) {
    std::vector<uint32_t> seeds;
    if (const int only = envInt("SKALVION_RANDOM_SEED", -1); only >= 0) {
        if (GetParam() != 0) GTEST_SKIP() << "SKALVION_RANDOM_SEED runs in batch 0";
        seeds.push_back(uint32_t(only));
    } else {
        const int runs = envInt("SKALVION_RANDOM_RUNS", 6);
        for (int i = 0; i < runs; ++i) seeds.push_back(uint32_t(1000 * (GetParam() + 1) + i));
    }
    for (const uint32_t seed : seeds) {
        const Sequence s = makeSequence(seed);
        const Outcome o = run(s);
        if (o.fault) {
            ADD_FAILURE() << "Replay: SKALVION_RANDOM_SEED=" << seed << "\n"
                          << s.text().toStdString() << "--- fault ---\n" << o.what.toStdString();
        } else {
            std::cout << "seed " << seed << " (" << s.actions.join(", ").toStdString() << "): "
                      << (o.what.isEmpty() ? std::string("ran to the end") : "ended early, " + o.what.toStdString())
                      << std::endl;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, RandomUserActions, ::testing::Range(0, 4));

// The sequences are the same on every run: a failure can be replayed from its seed.
TEST(RandomUserActionSequences, TheSameSeedGivesTheSameSequenceAndSeedsDiffer) {
    EXPECT_EQ(makeSequence(7).script, makeSequence(7).script);
    EXPECT_NE(makeSequence(7).script, makeSequence(8).script);
    EXPECT_EQ(makeSequence(7).actions.size(), kActionsPerSequence);
}

}  // namespace
