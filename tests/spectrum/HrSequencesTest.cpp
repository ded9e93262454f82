// HR registrations through the real program (--fast, a script) in a program folder of its own, on the
// default sky or on a scenario made from it: the spectrum and the table an HR registration leaves for
// the next registration and blind scan, and a lone narrow carrier that the walk must find.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ScriptedProgram.h"

namespace {

struct Row {
    double mhz;
    QChar pol;
};

// The rows of each "dump found" of a run, in order (a row number 1 starts the next dump).
std::vector<std::vector<Row>> foundDumps(const ScriptedProgramRun& r) {
    std::vector<std::vector<Row>> dumps;
    for (const QString& line : r.out.split('\n')) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.size() < 4 || f[0] != QStringLiteral("FOUND")) continue;
        if (f[1] == QStringLiteral("1")) dumps.emplace_back();
        if (!dumps.empty()) dumps.back().push_back({f[2].toDouble(), f[3].at(0)});
    }
    return dumps;
}

int rowsNear(const std::vector<Row>& rows, double mhz, QChar pol, double toleranceMhz = 0.6) {
    int n = 0;
    for (const Row& row : rows) n += row.pol == pol && std::fabs(row.mhz - mhz) <= toleranceMhz ? 1 : 0;
    return n;
}

}  // namespace

// The blind scan of H after V was registered last and "H" ticked: the sweep decides where to search on
// H's own levels, not on V's curve painted last. The sequence of an HR registration of both
// polarizations, a 6 MHz registration (of V, the polarization chosen last) and a scan of H with "Clean"
// ticked, and the same with two 6 MHz registrations and the threshold the HR registration leaves, find
// every H carrier a scan right after a registration of H finds (12302 H and 12604 H among them).
TEST(HrSequences, BlindScanOfHAfterARegistrationOfVFindsEveryHCarrier) {
    const QString threshold = QStringLiteral("set TForm1.Edit20 -51.5\n");  // as the HR registration leaves it
    const QString scanH = QStringLiteral("set TForm1.CheckBox5 1\nclick TForm0.Button5\ndump found\n");
    const ScriptedProgramRun plain = runScriptedProgram(defaultSkyText(), QStringLiteral("choose TForm1.RadioGroup1 2\n"
                                                                     "choose TForm1.ComboBox1 0\n"
                                                                     "click TForm1.Button38\n") +
                                                          threshold + scanH);
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const std::vector<std::vector<Row>> plainDumps = foundDumps(plain);
    ASSERT_EQ(plainDumps.size(), 1u) << plain.out.toStdString();
    const std::vector<Row>& truth = plainDumps[0];
    ASSERT_GE(truth.size(), 12u);
    ASSERT_EQ(rowsNear(truth, 12302.9, 'H'), 1);
    ASSERT_EQ(rowsNear(truth, 12604.9, 'H'), 1);

    struct Case {
        const char* name;
        QString script;
    };
    const Case cases[] = {
        {"HR of H and V, 6 MHz of V, scan of H with Clean",
         QStringLiteral("choose TForm1.ComboBox1 0\n"
                        "choose TForm1.RadioGroup1 3\n"
                        "click TForm1.Button38\n"
                        "choose TForm1.ComboBox1 1\n"
                        "click TForm1.Button38\n"
                        "choose TForm1.RadioGroup1 2\n"
                        "click TForm1.Button38\n"
                        "set TForm0.CheckBox12 1\n") +
             scanH},
        {"6 MHz of H and V, scan of H",
         QStringLiteral("choose TForm1.RadioGroup1 2\n"
                        "choose TForm1.ComboBox1 0\n"
                        "click TForm1.Button38\n"
                        "choose TForm1.ComboBox1 1\n"
                        "click TForm1.Button38\n") +
             threshold + scanH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptedProgramRun r = runScriptedProgram(defaultSkyText(), c.script);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<std::vector<Row>> dumps = foundDumps(r);
        ASSERT_EQ(dumps.size(), 1u) << r.out.toStdString();
        for (const Row& t : truth) EXPECT_EQ(rowsNear(dumps[0], t.mhz, 'H'), 1) << t.mhz << " H";
    }
}

// A lone 1.2 MS/s QPSK 3/4 carrier of C/N 9 dB, 150 MHz from any other H carrier in the low band, behind
// an LNB whose oscillator is 2.3 MHz low: the HR registration of that range finds it, wherever it lies
// between the guide's readings, also where the noise floor lies under the analysis threshold.
TEST(HrSequences, HrFindsALoneNarrowCarrier) {
    struct Case {
        int32_t startMhz, stopMhz, carrierKhz;
    };
    const Case cases[] = {{11450, 11600, 11530000}, {11450, 11600, 11532000}, {11450, 11600, 11533500},
                          {10850, 11000, 10930000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.carrierKhz << " kHz in " << c.startMhz << ".." << c.stopMhz);
        QString sky = defaultSkyText();
        sky.replace(QRegularExpression(QStringLiteral("\nLo1ErrorKhz=[^\n]*")), QStringLiteral("\nLo1ErrorKhz=-2300"));
        // The first satellite keeps no other H carrier within 40 MHz of the range.
        QStringList lines = sky.split('\n');
        bool inSat = false;
        static const QRegularExpression transponder(QStringLiteral("^T\\d+=(\\d+),H,"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith('[')) inSat = lines[i].startsWith(QStringLiteral("[Sat0049]"));
            const QRegularExpressionMatch m = transponder.match(lines[i]);
            if (inSat && m.hasMatch() && std::abs(m.captured(1).toInt() / 1000 - (c.startMhz + c.stopMhz) / 2) < 115)
                lines.removeAt(i--);
        }
        sky = lines.join('\n');
        sky.replace(QStringLiteral("[Sat0049]\n"),
                    QStringLiteral("[Sat0049]\nT99=%1,H,1200000,DVB-S,QPSK,3/4,0.35,off,long,CN=9.0\n").arg(c.carrierKhz));
        const ScriptedProgramRun r = runScriptedProgram(sky, QStringLiteral("choose TForm1.ComboBox1 0\n"
                                                            "set TForm1.Edit13 %1\n"
                                                            "set TForm1.Edit14 %2\n"
                                                            "click TForm1.Button45\n"
                                                            "choose TForm1.RadioGroup1 3\n"
                                                            "click TForm1.Button38\n"
                                                            "dump found\n")
                                                 .arg(c.startMhz)
                                                 .arg(c.stopMhz));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<std::vector<Row>> dumps = foundDumps(r);
        ASSERT_EQ(dumps.size(), 1u) << "nothing found: " << r.err.toStdString();
        // The LNB's oscillator 2.3 MHz low shows the carrier 2.3 MHz high.
        EXPECT_EQ(rowsNear(dumps[0], c.carrierKhz / 1000.0 + 2.3, 'H'), 1) << r.out.toStdString();
        EXPECT_EQ(dumps[0].size(), 1u);
    }
}
