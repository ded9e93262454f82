/*
 * Checks the tuner's meter helpers by calling each one with fixed inputs and comparing its result.
 * The helpers covered are the level and RF meter texts, meterTick, the 64-entry RF averaging
 * window, the SNR board's texts, colours and layout, and the voice file lists with their playback.
 * meterTick turns one signal reading and a frame width into bar widths, marker places and capped
 * maxima. Only the playback tests use a clock, a VirtualClock starting at zero. Tests that read
 * generated WAV files beside the program skip themselves when those files are absent.
 */
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Clock.h"
#include "tuner/Meters.h"
#include "tuner/VoicePlayer.h"

namespace {

// The text is the SNR times five with one decimal after a comma, cut rather than rounded and
// padded to five characters: 10.25 gives 51.25 and "51,2", 19.99 gives 99.95 and "99,9". Zero and
// negative SNR both read " ZERO".
TEST(LevelMeterText, DigitsOfSnrTimesFive) {
    struct Case {
        float snr;
        const char* text;
    };
    const Case cases[] = {
        {10.25f, "51,2"}, {1.5f, "  7,5"}, {0.2f, "  1,0"}, {20.5f, "102,5"},
        {10.7f, "53,4"},  // 10.7 is a little below 10.7 in 32 bits: the digits are cut as they come
        {19.99f, "99,9"}, {0.0f, " ZERO"}, {-3.0f, " ZERO"},
    };
    for (const Case& c : cases) EXPECT_EQ(levelMeterText(c.snr), QString::fromLatin1(c.text)) << c.snr;
}

// Same format for the RF level in dBm, so a single-digit level such as -5.5 gets a leading blank.
TEST(RfMeterText, DigitsOfTheLevelBelowZero) {
    struct Case {
        double rf;
        const char* text;
    };
    const Case cases[] = {{-45.5, "-45,5"}, {-45.3, "-45,3"}, {-65.0, "-65,0"}, {-5.5, " -5,5"}, {-20.0, "-20,0"}};
    for (const Case& c : cases) EXPECT_EQ(rfMeterText(c.rf), QString::fromLatin1(c.text)) << c.rf;
}

// The scale is the frame width less 8 pixels; the level bar spans 0..20 dB (SNR times five as a
// percentage) and the RF bar -65..-25 dBm.
TEST(MeterTick, BarsMarkersAndCaps) {
    MeterInput in;
    in.signal.SignalSnr = 10.25f;
    in.signal.RfLevelDbm = -45.0;
    in.signal.MaxSnr = 8;
    in.signal.MaxRfDbm = -45;
    in.frameWidth = 410;  // 402 pixels of scale
    MeterState m = meterTick(in);
    // 10.25 x 5 = 51.25 is cut to 51.
    EXPECT_EQ(m.LevelPercent, 51);
    EXPECT_EQ(m.levelText, QStringLiteral("51,2"));
    EXPECT_EQ(m.levelBarWidth, 205);          // 51 % of 402
    // A stored maximum below the reading is raised to it, so 8 dB becomes 10.25 dB.
    EXPECT_FLOAT_EQ(m.MaxSnr, 10.25f);
    EXPECT_EQ(m.maxLevelLeft, 206 + 6);       // 10.25 of 20 dB
    EXPECT_EQ(m.rfBarWidth, 201);             // -45 is the middle of -65..-25
    // The -45 dBm maximum equals the reading, so its marker stands at the RF bar's end plus 8
    // pixels.
    EXPECT_EQ(m.maxRfLeft, 201 + 8);

    // Above the scales: -20 dBm reads -20,0 once and is stored as -25 (full bar); the maxima stop at
    // 20 dB and -25 dBm.
    in.signal.SignalSnr = 25;
    in.signal.RfLevelDbm = -20.0;
    in.signal.MaxRfDbm = -10;
    m = meterTick(in);
    // 25 dB gives 125 %, capped at 100, so the bar fills all 402 pixels.
    EXPECT_EQ(m.LevelPercent, 100);
    EXPECT_EQ(m.levelBarWidth, 402);
    EXPECT_EQ(m.rfText, QStringLiteral("-20,0"));
    EXPECT_EQ(m.RfLevelDbm, -25.0);
    EXPECT_EQ(m.rfBarWidth, 402);
    EXPECT_FLOAT_EQ(m.MaxSnr, 20.0f);
    // The capped 20 dB maximum puts its marker at 402 + 6, the scale's end plus the offset seen
    // above.
    EXPECT_EQ(m.maxLevelLeft, 408);
    EXPECT_FLOAT_EQ(m.MaxRfDbm, -25.0f);
    in.signal.RfLevelDbm = m.RfLevelDbm;
    EXPECT_EQ(meterTick(in).rfText, QStringLiteral("-25,0"));

    // Below the scales: bars never go negative.
    in.signal.SignalSnr = -2;
    in.signal.RfLevelDbm = -80;
    m = meterTick(in);
    EXPECT_EQ(m.levelText, QStringLiteral(" ZERO"));
    EXPECT_EQ(m.levelBarWidth, 0);
    EXPECT_EQ(m.rfBarWidth, 0);
}

// Each shift moves the entries 16 places towards the front, dropping the oldest 16, and
// setReading(k) writes entry 48 + k, so four ticks of 16 readings fill the 64 entries. mean
// averages only entries that hold a reading, giving 0 with none.
TEST(RfAverageWindow, KeepsFortyEightOldReadingsAndSixteenNew) {
    RfAverageWindow w;
    EXPECT_DOUBLE_EQ(w.mean(), 0.0);  // nothing read yet
    w.shift();
    for (int k = 0; k < 16; ++k) w.setReading(k, -40.0f);
    EXPECT_DOUBLE_EQ(w.mean(), -40.0);  // the unfilled entries are no readings
    w.shift();
    for (int k = 0; k < 16; ++k) w.setReading(k, -44.0f);
    // 16 readings of -40 and 16 of -44 give (-640 - 704) / 32 = -42.
    EXPECT_DOUBLE_EQ(w.mean(), -42.0);
    for (int tick = 0; tick < 3; ++tick) {
        w.shift();
        for (int k = 0; k < 16; ++k) w.setReading(k, -40.0f);
    }
    EXPECT_DOUBLE_EQ(w.mean(), (48 * -40.0 + 16 * -44.0) / 64);  // four ticks in the window
    w.shift();
    for (int k = 0; k < 16; ++k) w.setReading(k, -40.0f);
    EXPECT_DOUBLE_EQ(w.mean(), -40.0);  // the -44 readings have left it
    // A failed reading leaves its entry as it was (here the shifted-in value of the last tick).
    w.shift();
    for (int k = 0; k < 15; ++k) w.setReading(k, -48.0f);
    EXPECT_FLOAT_EQ(w.entries()[63], -40.0f);
    EXPECT_DOUBLE_EQ(w.mean(), (48 * -40.0 + 15 * -48.0 + -40.0) / 64);
    w.setReading(16, 0.0f);  // out of range: ignored
    EXPECT_FLOAT_EQ(w.entries()[63], -40.0f);
}

// boardSnrText cuts to two decimals after a dot with a blank for a missing tens digit; any
// negative SNR reads "ZERO" without padding.
TEST(BoardText, TwoDecimalsWithABlankTensOrZero) {
    EXPECT_EQ(boardSnrText(12.25f), QStringLiteral("12.25"));
    EXPECT_EQ(boardSnrText(9.5f), QStringLiteral(" 9.50"));
    EXPECT_EQ(boardSnrText(10.7f), QStringLiteral("10.69"));  // a little below 10.7 in 32 bits
    EXPECT_EQ(boardSnrText(0.0f), QStringLiteral(" 0.00"));
    EXPECT_EQ(boardSnrText(-0.5f), QStringLiteral("ZERO"));
    EXPECT_EQ(boardLevelPercent(12.5f), 12);  // halves to even
    EXPECT_EQ(boardLevelPercent(13.5f), 14);
    EXPECT_EQ(boardLevelPercent(150.0f), 100);
    // boardAverageText rounds to one decimal with the given separator and drops a zero decimal.
    EXPECT_EQ(boardAverageText(-45.47, '.'), QStringLiteral("-45.5"));
    EXPECT_EQ(boardAverageText(-50.0, ','), QStringLiteral("-50"));
}

// voiceFiles rounds the SNR times ten to a whole number and names a file for its hundreds, tens
// and units: 12.25 gives 122.5, rounded to 123, said as 100, 20 and 3. Russian files come first, a
// language that is off adds nothing, and zero or negative SNR says "0".
TEST(VoiceFiles, SayTheSnrTimesTenRussianFirst) {
    struct Case {
        float snr;
        bool rus, eng;
        QStringList files;
    };
    const Case cases[] = {
        {12.25f, false, true, {"ENG/100.wav", "ENG/20.wav", "ENG/3.wav"}},
        {12.25f, true, true, {"RUS/100.wav", "RUS/20.wav", "RUS/3.wav", "ENG/100.wav", "ENG/20.wav", "ENG/3.wav"}},
        {11.5f, false, true, {"ENG/100.wav", "ENG/10.wav"}},  // a teen says its ten only
        {9.96f, false, true, {"ENG/100.wav"}},                // rounds up through every digit
        {7.04f, true, false, {"RUS/70.wav"}},
        {0.3f, false, true, {"ENG/3.wav"}},
        {25.0f, true, true, {"RUS/200.wav", "RUS/50.wav", "ENG/200.wav", "ENG/50.wav"}},
        {0.0f, true, true, {"RUS/0.wav", "ENG/0.wav"}},
        {-4.0f, false, true, {"ENG/0.wav"}},
        {12.25f, false, false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(voiceFiles(c.snr, c.rus, c.eng), c.files) << c.snr;
}

// Walks every SNR from 0.0 to 99.9 in tenths with both languages on; tenths / 10.0f keeps the
// division in floating point.
TEST(VoiceFiles, EveryFileTheBoardCanSayIsBesideTheProgram) {
    const QDir program(QStringLiteral(SKALVION_PROGRAM_DIR));
    if (!QFileInfo::exists(program.filePath(QStringLiteral("ENG/0.wav"))))
        GTEST_SKIP() << "voice files not generated (espeak-ng missing at build time)";
    for (int tenths = 0; tenths <= 999; ++tenths) {
        for (const QString& f : voiceFiles(tenths / 10.0f, true, true)) {
            const QFileInfo info(program.filePath(f));
            ASSERT_TRUE(info.exists()) << f.toStdString();
            EXPECT_GT(info.size(), 1000) << f.toStdString();
        }
    }
}

// At 60 and 100 green stays 250 while blue rises from 55 to 255; lower down the colour runs from
// red at 0 towards green, 20 giving (155, 100, 5), and a negative percentage reads as 0.
TEST(BoardBarColor, GreenAboveFortyNineElseRedToGreen) {
    EXPECT_EQ(boardBarColor(60), QColor(5, 250, 55));
    EXPECT_EQ(boardBarColor(100), QColor(5, 250, 255));
    EXPECT_EQ(boardBarColor(20), QColor(155, 100, 5));
    EXPECT_EQ(boardBarColor(0), QColor(255, 0, 5));
    EXPECT_EQ(boardBarColor(-3), QColor(255, 0, 5));
}

// tagLeft counts the tag's 9 characters at a font height of 32, and frameWidth is the width less
// 10.
TEST(BoardLayout, FontsAndPlacesScaleWithTheWidth) {
    BoardLayoutInput in;
    in.width = 340;
    in.tagText = QStringLiteral("11034  H ");
    in.valueChars = 2;
    in.averageChars = 5;
    in.levelPercent = 12;
    in.markerWidth = 60;
    BoardLayout b = boardLayout(in);
    EXPECT_EQ(b.snrFontHeight, -120);
    EXPECT_EQ(b.snrTop, -4);
    EXPECT_EQ(b.snrLeft, 13);
    EXPECT_EQ(b.tagFontHeight, -32);
    EXPECT_EQ(b.tagTop, 121);
    EXPECT_EQ(b.tagLeft, 340 - 9 * 32 + 60);
    EXPECT_EQ(b.frameTop, 158);
    EXPECT_EQ(b.frameWidth, 330);
    EXPECT_EQ(b.barTop, 162);
    EXPECT_EQ(b.barLeft, 6);
    EXPECT_EQ(b.barWidth, 39);
    EXPECT_EQ(b.valueLeft, 6 + 39 + 4);  // a short bar: the value stands right of it
    EXPECT_EQ(b.markerLeft, 2 + 330 - 4 - 60);
    EXPECT_EQ(b.averageLeft, b.markerLeft + 6);
    EXPECT_EQ(b.formHeight, 158 + 66);

    in.levelPercent = 60;
    in.averageChars = 8;
    b = boardLayout(in);
    EXPECT_EQ(b.barWidth, 193);
    EXPECT_EQ(b.valueLeft, (193 - 22) / 2 + 6);  // centred in the bar
    EXPECT_EQ(b.averageLeft, 330 - 88);            // pulled left to stay inside the frame

    // Narrower than 220 pixels counts as 220; a long label 2 stops at -k2/4.
    in.width = 100;
    // A 40-character tag would start left of the form; tagLeft comes out at 5 instead.
    in.tagText = QString(40, QChar('x'));
    in.zero = true;
    b = boardLayout(in);
    EXPECT_EQ(b.frameWidth, 210);
    EXPECT_EQ(b.snrFontHeight, -78);
    EXPECT_EQ(b.snrLeft, 8 - 7);  // moved left by round(220 / 30) for "ZERO"
    EXPECT_EQ(b.tagLeft, 5);
}

}  // namespace

namespace {

// Records each path instead of playing it, so a test can read the order speakFiles produced.
struct RecordingPlayer : VoicePlayer {
    QStringList played;
    void play(const QString& path) override { played << path; }
};

// speakFiles joins the program directory and each relative name with a slash and plays them in
// list order.
TEST(VoicePlayback, FilesPlayInOrderFromTheProgramDirectory) {
    RecordingPlayer player;
    speakFiles(player, QStringLiteral("/opt/sk"), voiceFiles(12.25f, true, true));
    EXPECT_EQ(player.played, (QStringList{"/opt/sk/RUS/100.wav", "/opt/sk/RUS/20.wav", "/opt/sk/RUS/3.wav",
                                          "/opt/sk/ENG/100.wav", "/opt/sk/ENG/20.wav", "/opt/sk/ENG/3.wav"}));
}

// A missing file makes no sound, costs no virtual time and reports a duration of 0.
TEST(VoicePlayback, MissingFilesAreSilentAndGeneratedFilesHaveALength) {
    VirtualClock clock;
    SoundFilePlayer player(clock);
    player.play(QStringLiteral("/nonexistent/ENG/5.wav"));
    EXPECT_EQ(clock.nowMs(), 0);
    EXPECT_EQ(wavDurationMs(QStringLiteral("/nonexistent/ENG/5.wav")), 0);
    const QString file = QStringLiteral(SKALVION_PROGRAM_DIR) + QStringLiteral("/ENG/100.wav");
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "voice files not generated";
    const int ms = wavDurationMs(file);
    EXPECT_GT(ms, 200);   // "one hundred"
    EXPECT_LT(ms, 3000);
}

}  // namespace
