// The tuning, table and dish handlers clicked through the real main window and SNR board, with a
// scripted tuner, scripted dialogs and virtual time.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <QTest>

#include "FakeTunerDevice.h"
#include "app/SharedState.h"
#include "config/FrequencyPlanController.h"
#include "dish/DishController.h"
#include "config/CodeTables.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "spectrum/RegistrationController.h"
#include "spectrum/SpectrumContext.h"
#include "tuner/MeterController.h"
#include "tuner/TuningController.h"
#include "tuner/VoicePlayer.h"
#include "ui/Controls.h"
#include "tables/TablesController.h"
#include "ui/TForm1.h"
#include "ui/TForm3.h"

namespace {

// The frequency plan's steps as the program links them: the main window's handlers.
TuningController::Links planLinks(FrequencyPlanController& plan) {
    // TuningController calls these two callbacks; the lambdas hold the plan by reference, so the
    // plan must outlive the controller, which TearDown keeps by resetting tuning before plan.
    TuningController::Links links;
    links.applyPolarization = [&plan] { plan.applyPolarization(); };
    links.rebuildFreqTag = [&plan] { plan.rebuildFreqTag(); };
    return links;
}

// Records the sound file paths instead of playing them, so a test can check what would have been
// spoken.
struct RecordingVoice : VoicePlayer {
    QStringList played;
    void play(const QString& path) override { played << path; }
};

struct TuningWindow : ::testing::Test {
    // Used as ProgramDir, so sound paths and table files resolve inside a temporary folder.
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedDialogs dialogs;
    SharedState state;
    FakeTunerDevice tuner;
    RecordingVoice voice;
    // Held by pointer so that SetUp can build them in dependency order and TearDown can destroy
    // them in a chosen order.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrequencyPlanController> plan;
    std::unique_ptr<TablesController> tables;
    std::unique_ptr<TForm3> board;
    std::unique_ptr<MeterController> meters;
    std::unique_ptr<TuningController> tuning;
    std::unique_ptr<DishController> dish;

    void SetUp() override {
        // The global clock and dialogs are installed before any window or controller is built, and
        // the controllers are given appClock(), which is this virtual clock.
        setAppClock(&clock);
        setAppDialogs(&dialogs);
        state.Paths.ProgramDir = dir.path();
        // Device capabilities with the extended signal reading, MIS selection and PLS selection
        // available.
        state.Device.DeviceCaps = kCapSignalEx | kCapMisSel | kCapPlsSel;
        form = std::make_unique<TForm1>(state, tuner);
        board = std::make_unique<TForm3>(state);
        meters = std::make_unique<MeterController>(*form, board.get(), state, tuner, appClock(), &voice);
        // Built without its two optional collaborators, which the tests here do not use.
        plan = std::make_unique<FrequencyPlanController>(*form, state, nullptr, nullptr);
        tuning = std::make_unique<TuningController>(*form, *meters, state, tuner, appClock(), planLinks(*plan));
        tables = std::make_unique<TablesController>(*form, state, *plan);
        dish = std::make_unique<DishController>(*form, nullptr, state, tuner, appClock(), *meters);
        // A polarization applied by the plan makes the dish controller send the switch messages;
        // the cascade test below depends on this link.
        QObject::connect(plan.get(), &FrequencyPlanController::polarizationApplied, dish.get(),
                         &DishController::sendSwitches);
    }
    // Controllers go before the form and board they refer to, and the globals are cleared last, so
    // no global is left pointing at this fixture's clock or dialogs.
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
    // Edit17 is the main window's status line.
    QString status() const { return form->Edit17->text(); }
};

TEST_F(TuningWindow, GetLockOnAKnownCarrierFillsTheLabelsAndLockText) {
    tuner.rfLevels = {-40.0};
    // Typing the frequency already reads the level, before any button is clicked.
    form->Edit24->setText(QStringLiteral("11035000"));
    EXPECT_EQ(form->Label45->text(), QStringLiteral("RF     -40dBm"));
    EXPECT_EQ(form->Shape15->brushColor(), QColor(Qt::white));  // exactly -40 dBm keeps the colour
    tuner.rfLevels = {-38.25};
    form->ComboBox9->setCurrentIndex(3);  // no scrambling
    form->Button62->click();
    // -38.25 is shown with one decimal as -38.2 and turns the indicator green, while exactly -40
    // left it white.
    EXPECT_EQ(form->Label45->text(), QStringLiteral("RF     -38.2dBm"));
    EXPECT_EQ(form->Shape15->brushColor(), QColor(0, 255, 0));
    EXPECT_EQ(form->Label46->text(), QStringLiteral("SNR     10 dB"));
    EXPECT_EQ(form->Label36->text(), QStringLiteral("  SNR = 10 dB"));
    EXPECT_EQ(form->Shape16->brushColor(), QColor(0, 255, 0));
    // The lock text uses the frequency the fake locked on (11036000), not the typed 11035000.
    EXPECT_EQ(state.Tuning.LockText, QStringLiteral("11036000  H  27500  3/4  8PSK"));
    EXPECT_EQ(status(), QStringLiteral(" Transponder   11036000  H  27500  3/4  8PSK"));
    EXPECT_NEAR(state.Tuning.RequiredEsNo, 7.91f, 1e-5);
    EXPECT_EQ(state.Tuning.RoundedSrKs, 27500);
    EXPECT_EQ(state.Tuning.ScanBandKhz, 9999);
    EXPECT_EQ(state.Tuning.ScanStepArg, 1000000);
    // Get Lock does not start the meter timer; Set Channel does.
    EXPECT_FALSE(form->Timer3->isActive());
}

TEST_F(TuningWindow, PlsSearchFindsTheScrambledCarriersGoldCode) {
    tuner.goldCode = 7;
    form->Edit24->setText(QStringLiteral("11034000"));
    form->ComboBox9->setCurrentIndex(1);  // Gold
    // Search starts at code 3 with the search box ticked.
    form->SpinEdit23->setValue(3);
    form->CheckBox42->setChecked(true);
    form->Button62->click();
    // The spin box is updated to the code that locked.
    EXPECT_EQ(form->SpinEdit23->value(), 7);
    EXPECT_EQ(form->Shape16->brushColor(), QColor(0, 255, 0));
    EXPECT_TRUE(status().startsWith(QStringLiteral(" Transponder   11036000")));
    // Every code from the start value up to the gold code is sent to the tuner.
    EXPECT_EQ(tuner.plsCodes, (std::vector<int32_t>{3, 4, 5, 6, 7}));
}

TEST_F(TuningWindow, NonNumericFrequencyKeepsTheLastValueAndSaysSo) {
    form->Edit24->setText(QStringLiteral("11034000"));
    // The letter o makes the text non-numeric, so the last valid frequency stays in use.
    form->Edit24->setText(QStringLiteral("11o34000"));
    EXPECT_EQ(status(), QStringLiteral(" F is not a number: 11034000 kHz kept "));
    form->ComboBox9->setCurrentIndex(3);
    form->Button62->click();
    // Get Lock then runs on the kept frequency.
    EXPECT_EQ(state.Tuning.TunedFreq, 11034000);
    EXPECT_EQ(state.Tuning.LockText.left(8), QStringLiteral("11036000"));

    form->Edit27->setText(QStringLiteral("abc"));
    EXPECT_EQ(status(), QStringLiteral(" Search band is not a number: 9999 kHz kept "));
    // A search band of 50 is raised to 100, both in the box and in the state.
    form->Edit27->setText(QStringLiteral("50"));
    EXPECT_EQ(form->Edit27->text(), QStringLiteral("100"));
    EXPECT_EQ(state.Tuning.ScanBandKhz, 100);
}

TEST_F(TuningWindow, SetChannelMeasuresAndStartsTheMeters) {
    state.Tuning.TransponderFreqKhz = 11034000;
    form->Edit6->setText(QStringLiteral(" -60.0"));
    // The Set Channel symbol rate box is copied into the Get Lock one.
    form->SpinEdit9->setValue(30000);
    EXPECT_EQ(form->SpinEdit22->value(), 30000);
    form->Button13->click();
    // The status uses the 30000 kS/s just typed.
    EXPECT_EQ(status(), QStringLiteral("11034 MHz  H  30000 kS/s  RF=-40 dBm  SNR=10dB"));
    // The noise box is rewritten with the floor measured by Set Channel, formatted with two
    // decimals.
    EXPECT_EQ(form->Edit6->text(), QStringLiteral("-50.00"));
    EXPECT_FLOAT_EQ(state.Signal.NoiseLevelDbm, -50.0f);
    EXPECT_TRUE(form->Timer3->isActive());
    // The meter labels use a comma as the decimal separator.
    EXPECT_EQ(form->Label4->text(), QStringLiteral("50,0"));
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-40,0"));
    EXPECT_EQ(form->Shape23->width(), (form->Shape21->width() - 8) / 2);
}

// The dish moves after Set Channel: each meter tick reads the level at the tuned frequency again, and a
// failed reading keeps the last one.
TEST_F(TuningWindow, MeterTicksFollowTheSignalAfterSetChannel) {
    state.Tuning.TransponderFreqKhz = 11034000;
    form->Edit6->setText(QStringLiteral("-50.0"));
    form->Button13->click();
    ASSERT_EQ(form->Label5->text(), QStringLiteral("-40,0"));
    const int barAtSetChannel = form->Shape24->width();

    // Each tick reads the level at the tuned frequency, polarization and LOF1 held in the state,
    // and the hook returns -55.5 dBm.
    tuner.rfScan = [this](int32_t f, int32_t pol, int32_t l1, int32_t, int32_t, double* level) {
        EXPECT_EQ(f, state.Tuning.TuneFreqKhz);
        EXPECT_EQ(pol, state.Tuning.Polarization);
        EXPECT_EQ(l1, state.Tuning.Lofs.lof1Khz);
        *level = -55.5;
        return 1;
    };
    tuner.signalSnr = 4.0f;
    // Calls the tick handler directly, so one tick runs without an event loop or a real timer.
    meters->Timer3Timer();
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-55,5"));
    // A weaker level shortens the bar.
    EXPECT_LT(form->Shape24->width(), barAtSetChannel);
    EXPECT_EQ(form->Label4->text(), QStringLiteral("20,0"));

    // A reading that returns 0 has failed, and the label keeps -55,5.
    tuner.rfScan = [](int32_t, int32_t, int32_t, int32_t, int32_t, double*) { return 0; };
    meters->Timer3Timer();
    EXPECT_EQ(form->Label5->text(), QStringLiteral("-55,5"));
}

// A real card that went away answers no capabilities: the next meter tick stops the meters and
// says so; the simulated library's zero answers are left alone.
TEST_F(TuningWindow, AMeterTickOnACardThatWentAwaySaysTheTunerIsGone) {
    struct Case {
        bool hardware;
        int32_t caps;
        bool gone;
    };
    // Hardware with no capabilities counts as gone; hardware with a capability, or the simulated
    // library answering 0, does not.
    for (const Case& c : {Case{true, 0, true}, Case{true, kCapSignalEx, false}, Case{false, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.hardware << " " << c.caps);
        state.Device.TunerIsHardware = c.hardware;
        // Set to -1 beforehand; a gone tuner resets it to 0.
        state.Device.DeviceStarted = -1;
        tuner.caps = c.caps;
        form->setStatus(QStringLiteral("before"));
        // Started so that the test can see the tick stop it.
        form->Timer3->start();
        meters->Timer3Timer();
        EXPECT_EQ(status() == QStringLiteral(" Tuner is gone: reconnect it and press Start "), c.gone);
        EXPECT_EQ(form->Timer3->isActive(), !c.gone);
        EXPECT_EQ(state.Device.DeviceStarted, c.gone ? 0 : -1);
    }
}

// Start on a driver whose level and SNR are relative readings says so in the status line.
TEST_F(TuningWindow, StartSaysWhenTheMetersAreRelative) {
    for (const int32_t extra : {0, int32_t(kCapRelativeMeters)}) {
        tuner.caps = kCapSignalEx | extra;
        // The Start handler, called directly.
        tuning->Button37Click();
        EXPECT_EQ(status().endsWith(QStringLiteral("   SNR, RF relative")), extra != 0) << status().toStdString();
    }
}

TEST_F(TuningWindow, LoCorrectionProposesTheConfiguredError) {
    tuner.carrierRfKhz = 11034000;
    tuner.trueLoKhz = 9748000;
    state.Tuning.TransponderFreqKhz = 11034000;
    form->Edit23->setText(QStringLiteral("11034000"));
    // The queued Yes confirms the proposed correction.
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    Q_EMIT form->Label29->clicked();  // the LO2 label: the carrier is in the low band, LO1 is corrected
    // Exactly one dialog, which holds the proposal.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("True LO frequency, kHz  9748000")));
    // The LO1 box receives the true LO with a leading space, as in LoSearchRun.
    EXPECT_EQ(form->Edit9->text(), QStringLiteral(" 9748000"));
    EXPECT_EQ(status(), QStringLiteral(" Transponder center frequency 11034000 kHz  SNR = 10 dB "));
}

TEST_F(TuningWindow, SnrBoardShowsTheAveragedSnrAndSpeaksIt) {
    form->Edit6->setText(QStringLiteral(" -50.0"));
    form->Edit19->setText(QStringLiteral(" 1.00"));
    form->CheckBox28->setChecked(true);
    form->CheckBox27->setChecked(false);
    tuner.rfLevels = {-37.75};
    // Button36 toggles the SNR board and its timer Timer2.
    form->Button36->click();
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_TRUE(board->isVisible());
    for (int tick = 0; tick < 3; ++tick) meters->Timer2Timer();  // the window is full of -37.75 now
    // 12.25 is the -37.75 level minus the -50 noise floor, with 1.00 in Edit19; Label3 shows it
    // rounded to 12.
    EXPECT_EQ(board->Label1->text(), QStringLiteral("12.25"));
    EXPECT_EQ(board->Label3->text(), QStringLiteral("12"));
    // Only the last three sounds are checked; they are taken from the ENG folder under ProgramDir.
    EXPECT_EQ(voice.played.mid(voice.played.size() - 3),
              (QStringList{dir.path() + "/ENG/100.wav", dir.path() + "/ENG/20.wav", dir.path() + "/ENG/3.wav"}));
    // The board's height follows Shape1's position plus 66.
    EXPECT_EQ(board->height(), board->Shape1->y() + 66);
    // A second click stops the timer and hides the board.
    form->Button36->click();
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_FALSE(board->isVisible());
    // Closing the board window stops it too.
    form->Button36->click();
    ASSERT_TRUE(form->Timer2->isActive());
    board->close();
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_FALSE(board->isVisible());
}

TEST_F(TuningWindow, OpenListReadsTheTableAndARowLoadsTheTuningControls) {
    const QString path = dir.filePath(QStringLiteral("0130.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A table with a [SATTYPE] section (position and name) and a [DVB] section (a count of 2 and
    // two transponder rows), using CRLF line ends.
    f.write("[SATTYPE]\r\n1=0130\r\n2=Hot Bird\r\n[DVB]\r\n0=2\r\n1=10719,V,27500,56,DVB-S2,8PSK\r\n"
            "2=3840,R,7200,34,DVB-S,QPSK\r\n");
    f.close();
    // The scripted open dialog answers with this file.
    dialogs.queueFile(path);
    form->Button5->click();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0130"));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("Hot Bird"));
    // Item 0 of the list is the transponder count, so row n of the table is item n.
    EXPECT_EQ(form->ComboBox4->itemText(0), QStringLiteral("2  transponders"));
    EXPECT_EQ(form->ComboBox4->itemText(2).left(16), QStringLiteral(" 3840 R  7200 34"));
    EXPECT_EQ(state.Tuning.TransponderFreqKhz, 10719000);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
    // The position in the state and the window title comes from the table's "0130".
    EXPECT_EQ(state.Site.SatTag, QStringLiteral("13°0E_"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("Position 13°0E_  Hot Bird")));

    // Switches to horizontal first, so that loading the R row has to change it.
    form->ComboBox1->setCurrentIndex(0);
    plan->ComboBox1Change();  // horizontal
    ASSERT_EQ(form->ComboBox8->currentIndex(), 0);
    // Item 2 is the second transponder, the 3840 MHz R row.
    tables->ComboBox4Click(2);
    // Loading the row runs the polarization handler, which updates ComboBox8.
    EXPECT_EQ(form->ComboBox8->currentIndex(), 1);  // the V box's handler ran ComboBox1Change
    EXPECT_EQ(state.Tuning.TransponderFreqKhz, 3840000);
    EXPECT_EQ(form->Edit23->text(), QStringLiteral("3840000"));
    EXPECT_EQ(form->Edit24->text(), QStringLiteral("3840000"));
    EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
    EXPECT_TRUE(form->CheckBox4->isChecked());
    EXPECT_EQ(form->SpinEdit9->value(), 7200);
    // The status describes the loaded transponder in MHz and kS/s.
    EXPECT_EQ(status(), QStringLiteral(" Adjusting  transponder  3840 MHz   R  7200 kS/s "));
}

TEST_F(TuningWindow, DiseqcSendPositionerAndRefusedFields) {
    // The form's fields after start-up, length 4: the halt message E0 31 60 00.
    form->Button16->click();
    ASSERT_EQ(tuner.diseqcSent.size(), 1u);
    EXPECT_EQ(tuner.diseqcSent[0], (std::vector<uint8_t>{0xE0, 0x31, 0x60, 0x00}));

    // Goes to position 12; the status shows the bytes that were sent.
    form->SpinEdit1->setValue(12);
    form->Button4->click();
    EXPECT_EQ(tuner.diseqcSent.back(), (std::vector<uint8_t>{0xE0, 0x31, 0x6B, 0x0C}));
    EXPECT_EQ(status(), QStringLiteral("  Transition in position 12 ---> E0 31 6B 0C"));
    form->Button10->click();
    EXPECT_EQ(tuner.diseqcSent.back(), (std::vector<uint8_t>{0xE0, 0x31, 0x69, 0xE7}));
    // Button8 sets the stop flag.
    form->Button8->click();
    EXPECT_EQ(state.Stops.StopFlag, 1);

    // "6Z" is not accepted, so the message is not sent.
    form->Edit8->setText("6Z");
    form->Button16->click();
    // Still 4: the halt, the goto, Button10's message and Button8's message.
    EXPECT_EQ(tuner.diseqcSent.size(), 4u);  // nothing sent
    ASSERT_FALSE(dialogs.shown.isEmpty());
    // The dialog quotes the refused text.
    EXPECT_TRUE(dialogs.shown.back().contains(QStringLiteral("\"6Z\"")));
}

TEST_F(TuningWindow, PolarizationPickSendsBothSwitchesInCascadeOrderAndNamesThem) {
    const std::vector<uint8_t> committedAB{0xE0, 0x10, 0x38, 0xF4};    // 1.0 port 2 (ComboBox2 "2 - A/B")
    const std::vector<uint8_t> uncommitted5{0xE0, 0x10, 0x39, 0xF4};   // 1.1 port 5
    struct Case {
        ui::RadioButton* order;
        int polarization;
        std::vector<std::vector<uint8_t>> sent;
        QString status;
    };
    const Case cases[] = {
        {form->RadioButton1, 1, {committedAB, uncommitted5},
         QStringLiteral("Switch on V/R  13V    DiSEqC 1.0 2 - A/B    DiSEqC 1.1 - 5   port")},
        {form->RadioButton2, 0, {uncommitted5, committedAB},
         QStringLiteral("Switch on H/L  18V    DiSEqC 1.1 - 5   port    DiSEqC 1.0 2 - A/B")},
    };
    // Selects the committed port and the uncommitted port that both cases send.
    form->ComboBox2->setCurrentIndex(2);
    form->ComboBox3->setCurrentIndex(5);
    for (const Case& c : cases) {
        // Exactly one of the two order buttons is checked.
        for (ui::RadioButton* r : {form->RadioButton1, form->RadioButton2}) r->setChecked(r == c.order);
        tuner.diseqcSent.clear();
        form->ComboBox1->setCurrentIndex(c.polarization);
        // activated is emitted only on a user pick, so it is emitted here by hand; setCurrentIndex
        // alone would not raise it.
        Q_EMIT form->ComboBox1->activated(c.polarization);  // the user's pick
        // RadioButton1 sends the committed message first and RadioButton2 the uncommitted one
        // first; the status lists them in the order sent.
        EXPECT_EQ(tuner.diseqcSent, c.sent) << c.status.toStdString();
        EXPECT_EQ(status(), c.status);
        // ComboBox8 follows the pick.
        EXPECT_EQ(form->ComboBox8->currentIndex(), c.polarization);
    }
}

TEST_F(TuningWindow, UsalsSendsTheAngleOrRefusesBelowTheHorizon) {
    form->Edit3->setText("50.5");
    form->Edit7->setText("30.5");
    form->Edit1->setText("0130");
    // Button3 sends the USALS angle computed from Edit3, Edit7 and the position in Edit1, and
    // Edit16 shows the angle byte.
    form->Button3->click();
    ASSERT_FALSE(tuner.diseqcSent.empty());
    EXPECT_EQ(tuner.diseqcSent.back(), (std::vector<uint8_t>{0xE0, 0x31, 0x6E, 0xD1, 0x35}));
    EXPECT_EQ(form->Edit16->text(), QStringLiteral("35"));
    EXPECT_EQ(status(), QStringLiteral(" Tumbling of motor in position  19°32W"));
    EXPECT_EQ(state.Dish.DiseqcLen, 4);

    const size_t sent = tuner.diseqcSent.size();
    // With this position the satellite is below the horizon: nothing is sent and the status says
    // so.
    form->Edit1->setText("1801");
    form->Button3->click();
    EXPECT_EQ(tuner.diseqcSent.size(), sent);
    EXPECT_EQ(status(), QStringLiteral(" Satellite under horizon! Adjustment impossible "));
}

// What is typed into either frequency box is checked once, on Enter: no line for the partial values
// on the way, one line for a refused entry, and the box shows the frequency in use again.
TEST_F(TuningWindow, TypedFrequenciesAreCheckedOnceWhenTheEntryEnds) {
    struct Case {
        const char* edit;
        bool selectAll;    // otherwise the keys go to the end of the text
        const char* keys;  // "\b" is Backspace
        const char* shown;
        int32_t transponderKhz, getLockKhz;
        const char* status;
    };
    const Case cases[] = {
        // Before: each key was checked, the partial "1", "12", ... refused with a line each.
        {"Edit23", true, "12188000", "12188000", 12188000, 12188000, ""},
        // Before: Backspace put the frequency back, so the box took no change at all.
        {"Edit23", false, "\b5", "11034005", 11034005, 11034005, ""},
        {"Edit23", true, "1104", "11034000", 11034000, 11034000,
         " Transponder frequency 1104 kHz is outside the band 10700 - 12750 MHz: 11034000 kHz kept "},
        // The Get Lock box: before, its keys ran the transponder box's check and were undone.
        {"Edit24", true, "11500000", "11500000", 11034000, 11500000, ""},
        {"Edit24", true, "97x", "11034000", 11034000, 11034000, " F is not a number: 11034000 kHz kept "},
    };
    for (const Case& c : cases) {
        form->Edit23->setText(QStringLiteral("11034000"));
        state.Tuning.TransponderFreqKhz = 11034000;
        form->Edit24->setText(QStringLiteral("11034000"));
        // A known status, so that any change to it is recorded.
        form->Edit17->setText(QStringLiteral("-"));
        QStringList lines;
        // Collects every status text while the keys are typed and Enter is pressed.
        const QMetaObject::Connection watch =
            QObject::connect(form->Edit17, &QLineEdit::textChanged, [&lines](const QString& t) { lines << t; });
        // The box is found by its object name.
        QLineEdit* edit = form->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        if (c.selectAll) edit->selectAll();
        else edit->setCursorPosition(int(edit->text().size()));
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        // Partial text must not produce any status line.
        EXPECT_TRUE(lines.isEmpty()) << c.edit << " " << c.keys << ": " << lines.join('|').toStdString();
        // Enter ends the entry, and only now is it checked.
        QTest::keyClick(edit, Qt::Key_Return);
        // Disconnected before the next case, whose setText calls would otherwise be recorded
        // through a reference to this case's ended lines list.
        QObject::disconnect(watch);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.keys;
        EXPECT_EQ(state.Tuning.TransponderFreqKhz, c.transponderKhz) << c.keys;
        EXPECT_EQ(form->Edit24->text().toInt(), c.getLockKhz) << c.keys;
        // At most one line per entry: none when it is accepted, one when it is refused.
        EXPECT_EQ(lines, *c.status ? QStringList{QString::fromLatin1(c.status)} : QStringList()) << c.keys;
    }
}

// "Apply" with a plan value that is no number: refused, and the edits show the plan in use again.
TEST_F(TuningWindow, APlanValueThatIsNoNumberIsRefusedAndTheEditsShowThePlanInUse) {
    // Applies the plan so that a valid plan is in use before anything is refused.
    form->Button45->click();  // the design plan in use
    const int32_t lo1 = state.Plan.Lo1Khz, bandMax = state.Plan.BandMaxMhz;
    struct Case {
        const char* edit;
        const char* text;
        const char* status;
    };
    const Case cases[] = {
        // Before: "97x0" read as the default 9750 MHz while the box kept showing "97x0".
        {"Edit9", "97x0", " Not a number: LO1 \"97x0\": the frequency plan in use is kept "},
        {"Edit26", "12 750", " Not a number: Fmax \"12 750\": the frequency plan in use is kept "},
        {"Edit13", "10x", " Not a number: Start \"10x\": the frequency plan in use is kept "},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = form->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        const QString before = edit->text();
        // Each case changes one box to a value that is not a number and applies.
        edit->setText(QString::fromLatin1(c.text));
        form->Button45->click();
        EXPECT_EQ(status(), QString::fromLatin1(c.status)) << c.edit;
        // The refused box shows its previous text again, and no plan value changes.
        EXPECT_EQ(edit->text(), before) << c.edit;
        EXPECT_EQ(state.Plan.Lo1Khz, lo1) << c.edit;
        EXPECT_EQ(state.Plan.BandMaxMhz, bandMax) << c.edit;
    }
    // A valid 9750 MHz is taken as 9750000 kHz.
    form->Edit9->setText(QStringLiteral("9750"));
    form->Button45->click();
    EXPECT_EQ(state.Plan.Lo1Khz, 9750000);
}

TEST_F(TuningWindow, TheGetLockFrequencyReadsNoLevelWhileTheHrSpectrumIsChosen) {
    form->Edit24->setText(QStringLiteral("11500000"));
    // Typing a frequency already read the level at least once.
    const int readings = tuner.rfCalls;
    ASSERT_GT(readings, 0);
    // The frequency step's handler without the spectrum window.
    RegistrationController registration(*form, nullptr, state, form->SpectrumData, tuner, clock, *meters, {});
    form->RadioGroup1->setItemIndex(3);  // "dF"
    registration.RadioGroup1Click();
    form->Edit24->setText(QStringLiteral("11600000"));  // before: one RFScan per pick
    // With "dF" chosen no level is read, but the tuned frequency is still updated.
    EXPECT_EQ(tuner.rfCalls, readings);
    EXPECT_EQ(state.Tuning.TunedFreq, 11600000);
    // With another item chosen, each pick reads the level once more.
    form->RadioGroup1->setItemIndex(2);
    registration.RadioGroup1Click();
    form->Edit24->setText(QStringLiteral("11700000"));
    EXPECT_EQ(tuner.rfCalls, readings + 1);
}

TEST_F(TuningWindow, TheSnrBoardTakesItsColoursFromTheDisplayColourSet) {
    form->Spectrum->plot.ColorBoardBack = qRgb(10, 20, 30);
    form->Spectrum->plot.ColorBoardText = qRgb(200, 100, 0);
    tuner.rfLevels = {-40.0};
    form->Button36->click();
    // Opening the board took an SNR reading.
    EXPECT_GT(state.Signal.SignalSnr, 0.0f);
    // The board's background comes from the display colour set.
    EXPECT_EQ(board->palette().color(QPalette::Window), QColor(10, 20, 30));
    // Both labels in the text colour (before: the SNR stayed navy).
    EXPECT_EQ(board->Label1->palette().color(QPalette::WindowText), QColor(200, 100, 0));
    EXPECT_EQ(board->Label2->palette().color(QPalette::WindowText), QColor(200, 100, 0));
}

// Set Channel and Get Lock that reach no carrier say why, instead of leaving the last status standing.
TEST_F(TuningWindow, SetChannelAndGetLockThatReachNoCarrierSaySo) {
    struct Case {
        const char* name;
        std::function<void(SharedState&, FakeTunerDevice&, TForm1&)> arrange;
        // A pointer to a member, so that each case names its button and the loop clicks it on its
        // own form.
        QPushButton* TForm1::*button;
        QString status;
        bool tunerCalled;
    };
    const Case cases[] = {
        {"the tuner refuses the channel", [](SharedState&, FakeTunerDevice& t, TForm1&) { t.tuneOk = false; },
         &TForm1::Button13, " Set Channel: the tuner refused the channel at 11034000 kHz  V ", true},
        {"a stored transponder frequency outside the band",
         [](SharedState& s, FakeTunerDevice&, TForm1&) { s.Tuning.TransponderFreqKhz = 99000000; }, &TForm1::Button13,
         " Set Channel: 99000000 kHz is outside the band 10700 - 12750 MHz, nothing sent to the tuner ", false},
        {"nothing found where Get Lock searches",
         [](SharedState&, FakeTunerDevice&, TForm1& f) { f.Edit24->setText(QStringLiteral("12500000")); },
         &TForm1::Button62, " Get Lock: no carrier found at 12500000 kHz  V ", true},
        {"a search that answers without a lock",
         [](SharedState&, FakeTunerDevice& t, TForm1& f) {
             t.searchSucceedsWithoutLock = true;
             f.Edit24->setText(QStringLiteral("12500000"));
         },
         &TForm1::Button62, " Get Lock: no lock at 12500000 kHz  V ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state, form and set of controllers for each case, without the board or the
        // voice, so that no case inherits another's tuner counters.
        SharedState s;
        s.Paths.ProgramDir = dir.path();
        s.Device.DeviceCaps = kCapSignalEx;
        FakeTunerDevice t;
        TForm1 f(s, t);
        MeterController m(f, nullptr, s, t, appClock());
        FrequencyPlanController plan(f, s, nullptr, nullptr);
        TuningController tc(f, m, s, t, appClock(), planLinks(plan));
        // Vertical polarization, so that each status ends in "V".
        f.ComboBox1->setCurrentIndex(1);
        f.ComboBox8->setCurrentIndex(1);
        c.arrange(s, t, f);
        // A status set beforehand, which each case must replace.
        f.setStatus(QStringLiteral(" an earlier status "));
        // Counters cleared or saved before the click, so that only this click's tuner calls count.
        t.tuneArgs.clear();
        const int searches = t.searches;
        (f.*c.button)->click();
        EXPECT_EQ(f.Edit17->text(), c.status);
        // The tuner is counted as called if the click sent a tune or started a search.
        EXPECT_EQ(!t.tuneArgs.empty() || t.searches > searches, c.tunerCalled);
    }
}

}  // namespace
