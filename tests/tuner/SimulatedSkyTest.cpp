// Tuning, lock, LO correction and USALS through the main window against the simulated sky of the
// default scenario (data/Sky.ini), in virtual time. The sky keeps its state (dish position) for the
// whole process, so one virtual clock serves every test and each test leaves the dish on 4.9° E.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QTemporaryDir>

#include "app/Automation.h"
#include "app/SharedState.h"
#include "config/FrequencyPlanController.h"
#include "dish/DishController.h"
#include "config/CodeTables.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tables/TransponderDump.h"
#include "tuner/MeterController.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningController.h"
#include "tables/TablesController.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"

namespace {

VirtualClock& skyClock() {
    static VirtualClock clock;
    return clock;
}

TunerDevice& skyLibrary() {
    static TunerDevice library;
    if (!library.isLoaded()) {
        library.load(QStringLiteral(SKALVION_PROGRAM_DIR) + QStringLiteral("/libStreamReader.so"));
        library.setTimeSource(&appClockNowMs);
        library.CheckForDVB();
        library.StartDVBEx(0);
    }
    return library;
}

struct SimulatedSky : ::testing::Test {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    SharedState state;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrequencyPlanController> plan;
    std::unique_ptr<TablesController> tables;
    std::unique_ptr<TForm3> board;
    std::unique_ptr<MeterController> meters;
    std::unique_ptr<TuningController> tuning;
    std::unique_ptr<DishController> dish;

    void SetUp() override {
        setAppClock(&skyClock());
        setAppDialogs(&dialogs);
        TunerDevice& library = skyLibrary();
        ASSERT_TRUE(library.isLoaded()) << library.lastError().toStdString();
        state.Paths.ProgramDir = dir.path();
        state.Device.DeviceCaps = library.GetCaps();
        library.PLSSel(0, 1);  // unscrambled, whatever an earlier test searched
        form = std::make_unique<TForm1>(state, library);
        board = std::make_unique<TForm3>(state);
        meters = std::make_unique<MeterController>(*form, board.get(), state, library, appClock());
        plan = std::make_unique<FrequencyPlanController>(*form, state, nullptr, nullptr);
        TuningController::Links links;  // the frequency plan's steps as the program links them
        links.applyPolarization = [this] { plan->applyPolarization(); };
        links.rebuildFreqTag = [this] { plan->rebuildFreqTag(); };
        tuning = std::make_unique<TuningController>(*form, *meters, state, library, appClock(), std::move(links));
        tables = std::make_unique<TablesController>(*form, state, *plan);
        dish = std::make_unique<DishController>(*form, nullptr, state, library, appClock(), *meters);
        QObject::connect(plan.get(), &FrequencyPlanController::polarizationApplied, dish.get(),
                         &DishController::sendSwitches);
        form->Edit3->setText(QStringLiteral("50.522"));
        form->Edit7->setText(QStringLiteral("30.508"));
    }
    void TearDown() override {
        dish.reset();
        tables.reset();
        tuning.reset();
        meters.reset();
        plan.reset();
        form.reset();
        board.reset();
        setAppClock(nullptr);
        setAppDialogs(nullptr);
    }

    // Get Lock on an RF frequency (kHz) and polarization item.
    void getLock(int32_t freqKhz, int polarization) {
        form->Edit24->setText(QString::number(freqKhz));
        form->ComboBox8->setCurrentIndex(polarization);
        form->Button62->click();
    }
    // The level of a carrier (dBm) as the Get-Lock group's RF reading shows it.
    double levelAt(int32_t freqKhz, int polarization) {
        form->ComboBox8->setCurrentIndex(polarization);
        form->Edit24->setText(QString::number(freqKhz + 1));
        form->Edit24->setText(QString::number(freqKhz));
        return state.Signal.RfLevelDbm;
    }
    void usals(const char* code) {
        form->Edit1->setText(QString::fromLatin1(code));
        form->Button3->click();
        appClock().sleepWithMessages(15000);  // the motor turns 1.6° per second
    }
};

TEST_F(SimulatedSky, GetLockReportsTheCarriersRealParameters) {
    // 4.9° E, 10757 H: DVB-S2 8PSK 3/4, 27.5 MS/s; LO1 is 1.8 MHz high, so it shows 1.8 MHz low.
    form->ComboBox9->setCurrentIndex(3);
    getLock(10757000, 0);
    EXPECT_EQ(form->Shape16->brushColor(), QColor(0, 255, 0)) << state.Tuning.LockText.toStdString();
    EXPECT_TRUE(state.Tuning.LockText.endsWith(QStringLiteral("  H  27500  3/4  8PSK"))) << state.Tuning.LockText.toStdString();
    const int32_t found = state.Tuning.LockText.left(8).toInt();
    EXPECT_NEAR(found, 10757000 - 1800, 300);
    EXPECT_NEAR(state.Tuning.RequiredEsNo, 7.91f, 1e-5);
    EXPECT_TRUE(form->Label46->text().startsWith(QStringLiteral("SNR     1"))) << form->Label46->text().toStdString();
    EXPECT_NEAR(state.Signal.SignalSnr, 13.4, 1.5);
}

TEST_F(SimulatedSky, PlsSearchFindsTheScrambledCarriersGoldCode) {
    form->ComboBox9->setCurrentIndex(1);  // Gold
    form->SpinEdit23->setValue(2);
    form->CheckBox42->setChecked(true);
    getLock(11265000, 0);
    EXPECT_EQ(form->SpinEdit23->value(), 8);
    EXPECT_EQ(form->Shape16->brushColor(), QColor(0, 255, 0));
    EXPECT_TRUE(state.Tuning.LockText.endsWith(QStringLiteral("3/4  8PSK"))) << state.Tuning.LockText.toStdString();
}

TEST_F(SimulatedSky, LoCorrectionProposesTheLnbsTrueOscillator) {
    state.Tuning.TransponderFreqKhz = 10757000;
    form->Edit23->setText(QStringLiteral("10757000"));
    form->ComboBox1->setCurrentIndex(0);
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    Q_EMIT form->Label10->clicked();
    ASSERT_EQ(dialogs.shown.size(), 1) << form->Edit17->text().toStdString();
    const int64_t proposed = form->Edit9->text().trimmed().toLongLong();
    EXPECT_NEAR(proposed, 9750000 + 1800, 100);
    EXPECT_TRUE(form->Edit9->text().startsWith(QChar(' ')));
}

TEST_F(SimulatedSky, UsalsToAnotherSatelliteAndBackMovesTheLevels) {
    // 13.0° E, 11304 H (CN 15.8) and 4.9° E, 10757 H.
    const double away = levelAt(11304000, 0);
    const double home = levelAt(10757000, 0);
    usals("0130");
    EXPECT_TRUE(form->Edit17->text().startsWith(QStringLiteral(" Tumbling of motor in position "))) << form->Edit17->text().toStdString();
    const double there = levelAt(11304000, 0);
    EXPECT_GT(there, away + 6.0);
    EXPECT_LT(levelAt(10757000, 0), home - 6.0);
    usals("0049");
    EXPECT_NEAR(levelAt(10757000, 0), home, 1.0);
}

// The installer's path on the default sky: dish to 13.0° E, its table, a transponder, Set Channel,
// Get Lock, the SNR board, LO correction, and the dish back to 4.9° E.
TEST_F(SimulatedSky, TableTransponderSetChannelLockBoardAndLoCorrection) {
    state.Paths.ProgramDir = QStringLiteral(SKALVION_PROGRAM_DIR);  // the published position tables
    usals("0130");
    ASSERT_EQ(form->Edit1->text(), QStringLiteral("0130"));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("Meridian 2A"));
    // Row 0 names the count (before: the bare count line "24", which a pick tuned as 24000 kHz).
    EXPECT_EQ(form->ComboBox4->itemText(0), QStringLiteral("24  transponders"));
    EXPECT_EQ(form->Edit17->text(), QStringLiteral(" Tumbling of motor in position  19°33W"));
    ASSERT_EQ(form->ComboBox4->itemText(11), QStringLiteral("11304,H,27500,56,DVB-S2,8PSK"));

    tables->ComboBox4Click(11);
    EXPECT_EQ(state.Tuning.TransponderFreqKhz, 11304000);
    EXPECT_EQ(form->SpinEdit9->value(), 27500);

    form->Button13->click();
    const QString status = form->Edit17->text();
    ASSERT_TRUE(status.startsWith(QStringLiteral("11304 MHz  H  27500 kS/s  RF="))) << status.toStdString();
    const double rf = status.section(QStringLiteral("RF="), 1).section(QChar(' '), 0, 0).toDouble();
    const double snr = status.section(QStringLiteral("SNR="), 1).chopped(2).toDouble();
    EXPECT_GT(rf, -60.0);
    EXPECT_LT(rf, -20.0);
    EXPECT_NEAR(snr, 15.8, 2.0);

    form->ComboBox8->setCurrentIndex(0);
    form->ComboBox9->setCurrentIndex(3);
    form->Button62->click();
    EXPECT_TRUE(state.Tuning.LockText.endsWith(QStringLiteral("  H  27500  5/6  8PSK"))) << state.Tuning.LockText.toStdString();
    EXPECT_NEAR(state.Tuning.LockText.left(8).toInt(), 11304000 - 1800, 300);

    form->Button36->click();
    for (int tick = 0; tick < 4; ++tick) meters->Timer2Timer();
    const double boardSnr = board->Label1->text().trimmed().toDouble();
    EXPECT_NEAR(boardSnr, snr, 1.5) << board->Label1->text().toStdString();
    form->Button36->click();

    form->Edit23->setText(QStringLiteral("11304000"));
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    Q_EMIT form->Label10->clicked();
    EXPECT_NEAR(form->Edit9->text().trimmed().toLongLong(), 9750000 + 1800, 100);

    usals("0049");
    EXPECT_TRUE(form->Edit17->text().startsWith(QStringLiteral(" Tumbling of motor in position  28°21W")));
}

// The demo's tuning part as a script of user actions.
TEST_F(SimulatedSky, ScriptLoadsASatellitePicksATransponderAndLocks) {
    state.Paths.ProgramDir = QStringLiteral(SKALVION_PROGRAM_DIR);
    QString output;
    QTextStream out(&output);
    Automation automation(state, dialogs, out);
    automation.addForm(QStringLiteral("TForm1"), form.get());
    automation.addForm(QStringLiteral("TForm3"), board.get());
    addTransponderDump(automation, form->ComboBox4);
    const bool ok = automation.runText(QStringLiteral(
        "set TForm1.Edit1 0130\n"
        "click TForm1.Button3\n"        // USALS to 13.0 E
        "wait 15000\n"
        "dump transponders\n"
        "choose TForm1.ComboBox4 11\n"  // 11304 H
        "click TForm1.Button13\n"       // Set Channel
        "print TForm1.Edit17\n"
        "choose TForm1.ComboBox9 3\n"
        "click TForm1.Button62\n"       // Get Lock
        "print TForm1.Edit17\n"
        "click TForm1.Button36\n"       // SNR board
        "wait 4000\n"
        "print TForm3.Label1\n"
        "click TForm1.Button36\n"
        "set TForm1.Edit1 0049\n"
        "click TForm1.Button3\n"
        "wait 15000\n"));
    ASSERT_TRUE(ok) << automation.errorLine() << ": " << automation.error().toStdString();
    out.flush();
    EXPECT_TRUE(output.contains(QStringLiteral("transponders[24]=12673,H,27500,23,DVB-S2,16APSK\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("TForm1.Edit17=11304 MHz  H  27500 kS/s  RF="))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("TForm1.Edit17= Transponder   1130"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("  H  27500  5/6  8PSK\n"))) << output.toStdString();
    // One board tick (timers do not run in virtual time): already the SNR, not a window of zeros.
    EXPECT_TRUE(output.contains(QStringLiteral("TForm3.Label1=1"))) << output.toStdString();
}

}  // namespace
