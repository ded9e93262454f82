// The live sweep on the simulated sky as an installer scripts it: the satellite fades by 6 dB for ten
// seconds while the span of one of its carriers is swept again and again; the max-hold trace keeps
// the unfaded top, the min-hold the faded one, and the last sweep lies between them everywhere.
#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>

#include "ScriptedProgram.h"

namespace {

// "MHz dBm" lines after the line `marker` up to the next line that is not one.
QMap<int, double> levelsAfter(const QString& out, const QString& marker) {
    QMap<int, double> levels;
    const QStringList lines = out.split('\n');
    const qsizetype start = lines.indexOf(marker);
    static const QRegularExpression row(QStringLiteral("^(\\d{4,5}) (-?\\d+\\.\\d+)$"));
    for (qsizetype i = start + 1; start >= 0 && i < lines.size(); ++i) {
        const QRegularExpressionMatch m = row.match(lines[i]);
        if (!m.hasMatch()) break;
        levels.insert(m.captured(1).toInt(), m.captured(2).toDouble());
    }
    return levels;
}

TEST(LiveSweepOnTheSky, HoldTracesKeepTheFadeAndBracketTheLastSweep) {
    // The 15 MS/s carrier at 11567 MHz V of the satellite the dish looks at; the registration of the
    // band takes about 31 s, the sweeps of 61 MHz about 0.9 s each from then on.
    const QString sky = defaultSkyText() + QStringLiteral("\n[Events]\nE1=40,Fade,0049,6.0,50\n");
    // Each dump follows a `print` of a check box, whose line marks where the dump starts.
    const QString script = QStringLiteral(
        "choose TForm1.RadioGroup1 0\n"
        "choose TForm1.ComboBox1 1\n"
        "click TForm1.Button38\n"
        "zoom 11537 11597\n"
        "set TForm0.LiveSweeps 30\n"
        "set TForm0.Live 1\n"
        "print TForm1.Edit17\n"
        "print TForm0.MaxHold\n"
        "dump trace max V\n"
        "print TForm0.MinHold\n"
        "dump trace min V\n"
        "print TForm0.Live\n"
        "dump spectrum V\n");
    const ScriptedProgramRun run = runScriptedProgram(sky, script);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Live sweep done: 30 sweeps"))) << run.out.toStdString();
    const QMap<int, double> mx = levelsAfter(run.out, QStringLiteral("TForm0.MaxHold=0"));
    const QMap<int, double> mn = levelsAfter(run.out, QStringLiteral("TForm0.MinHold=0"));
    const QMap<int, double> last = levelsAfter(run.out, QStringLiteral("TForm0.Live=0"));
    ASSERT_FALSE(last.isEmpty()) << run.out.toStdString();
    for (int f = 11537; f <= 11597; ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(mx.contains(f) && mn.contains(f) && last.contains(f));
        EXPECT_GE(mx[f], last[f]);
        EXPECT_LE(mn[f], last[f]);
    }
    // On the carrier's top the fade shows between the traces; on the floor only the readings' jitter.
    EXPECT_GT(mx[11567] - mn[11567], 4.0);
    EXPECT_LT(mx[11590] - mn[11590], 1.5);
}

}  // namespace
