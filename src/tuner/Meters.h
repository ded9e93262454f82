// The signal meters of the main window, the SNR board and its spoken value, as pure functions: texts
// digit by digit, bar and marker geometry, colours, the 64-reading averaging window, the board layout
// and the sequence of voice files.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "tuner/SignalReadings.h"

// ---- Main window meters (Timer3Timer) ------------------------------------------------------------------

// The level text: the hundreds, tens, units and tenths of SNR x 5 ("51,2" for 10.25 dB; "102,5"; a
// two-blank lead below 10 %); " ZERO" for SNR <= 0.
QString levelMeterText(float snrDb);
// The RF text: "-45,5"; " -" + units below 10 dB of magnitude (" -5,5").
QString rfMeterText(double rfLevelDbm);

struct MeterInput {
    SignalReadings signal;           // SignalSnr, RfLevelDbm and the maxima MaxSnr, MaxRfDbm
    int frameWidth = 410;            // Shape21
};
struct MeterState {
    int32_t LevelPercent = 0;        // round(SNR x 5), at most 100
    QString levelText, rfText;       // Label4, Label5
    int levelBarWidth = 0;           // Shape23
    int maxLevelLeft = 0;            // Shape25
    int rfBarWidth = 0;              // Shape24
    int maxRfLeft = 0;               // Shape26
    float MaxSnr = 0, MaxRfDbm = 0;  // updated maxima, capped at 20 dB and -25 dBm
    double RfLevelDbm = 0;           // the level capped at -25 dBm (the top of the RF scale)
};
// One meter tick. The RF text shows the level before the cap; the bar and the stored level use the
// capped one (so -20 dBm reads -20,0 once, then -25,0, with a full bar throughout).
MeterState meterTick(const MeterInput& in);

// ---- SNR board (Timer2Timer) -------------------------------------------------------------------------

// 64 RF readings (dBm): 48 from the previous ticks followed by 16 new ones. Zero at start.
class RfAverageWindow {
public:
    static constexpr int kSize = 64;
    static constexpr int kNewPerTick = 16;
    // Moves entries 17..64 to 1..48; the last 16 keep their values until replaced.
    void shift();
    // Sets new reading k (0..15) of this tick, entry 49 + k. A failed reading is simply not set.
    void setReading(int k, float levelDbm);
    // The mean of the entries that hold a reading. The zeros of an unfilled window are no readings
    // (as 0 dBm they would show the first seconds' SNR some 40 dB too high); with no reading at all
    // the mean is 0.
    double mean() const;
    const std::array<float, kSize>& entries() const { return entries_; }

private:
    std::array<float, kSize> entries_{};
    std::array<bool, kSize> read_{};
};

// The board's SNR digits: tens, units, tenths, hundredths of s.
struct BoardDigits {
    int T = 0, U = 0, d1 = 0, d2 = 0;
};
BoardDigits boardDigits(float snrDb);
// "12.25", " 9.50", or "ZERO" for a negative SNR.
QString boardSnrText(float snrDb);

// The files that speak the SNR x 10 (one decimal), Russian first, then English, as relative paths
// "RUS/100.wav". A SNR <= 0 says "0.wav". Teens keep only the tens (11.5 -> 100, 10).
QStringList voiceFiles(float snrDb, bool russian, bool english);

// Colour of the board's bar for a level v (percent).
QColor boardBarColor(int levelPercent);

// The board's parts: the big SNR text (Label1), the frequency tag (Label2), the bar's frame (Shape1),
// the bar (Shape2), its value text (Label3), the marker (Shape3) and the average RF text (Label4).
struct BoardLayoutInput {
    int width = 0;                   // board client width, at least 220
    QString tagText;                 // "11034  H "
    int valueChars = 0;              // characters of the bar value text
    int averageChars = 0;            // characters of the average RF text
    int levelPercent = 0;
    int markerWidth = 0;
    bool zero = false;               // the SNR is negative: the big text moves left
};
struct BoardLayout {
    int snrFontHeight = 0, snrTop = 0, snrLeft = 0;  // font heights are negative (pixels)
    int tagFontHeight = 0, tagTop = 0, tagLeft = 0;
    int frameTop = 0, frameLeft = 2, frameWidth = 0;
    int barTop = 0, barLeft = 0, barWidth = 0;
    int markerTop = 0, markerLeft = 0;
    int valueTop = 0, valueLeft = 0;
    int averageTop = 0, averageLeft = 0;
    int formHeight = 0;
};
BoardLayout boardLayout(const BoardLayoutInput& in);

// The board's level: round(SNR), at most 100; its text is empty (" ") at 0 and below.
int32_t boardLevelPercent(float snrDb);
// The average RF text: round(a x 10) x 0.1 in the shortest form.
QString boardAverageText(double averageDbm, QChar decimalSeparator);
