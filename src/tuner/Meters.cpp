#include "tuner/Meters.h"

#include <algorithm>
#include <cmath>

#include "common/ShortestText.h"

namespace {

double roundHalfEven(double x) { return std::nearbyint(x); }

// Whole units of x, truncated toward zero: the digit formulas of the meters (trunc of s x 5, s x 50,
// ...) taken on the whole scaled number at once. A float32 level times 5, 50 or 100 is exact in double,
// so the digits are those of the value itself: 10.7 dB, a little below 10.7 in 32 bits, shows 10.69.
// A value that is not finite or beyond 64 bits counts as 0.
int64_t wholeUnits(double x) { return std::isfinite(x) && std::fabs(x) < 9e18 ? int64_t(std::trunc(x)) : 0; }

}  // namespace

// ---- Main window meters -------------------------------------------------------------------------------

QString levelMeterText(float snrDb) {
    const double s = snrDb;
    if (!(s > 0)) return QStringLiteral(" ZERO");
    const int64_t tenths = wholeUnits(s * 50);  // tenths of the level in percent (SNR x 5)
    const int64_t H = tenths / 1000, T = tenths / 100 % 10, U = tenths / 10 % 10, D = tenths % 10;
    QString text;
    if (H > 0) text = QString::number(H) + QString::number(T);
    else if (T <= 0) text = QStringLiteral("  ");
    else text = QString::number(T);
    return text + QString::number(U) + QChar(',') + QString::number(D);
}

QString rfMeterText(double rfLevelDbm) {
    const int64_t tenths = wholeUnits(-rfLevelDbm * 10);  // tenths of a dB below 0 dBm
    const int64_t A = tenths / 100, B = tenths / 10 % 10, C = tenths % 10;
    const QString lead = A <= 0 ? QStringLiteral(" -") : QStringLiteral("-") + QString::number(A);
    return lead + QString::number(B) + QChar(',') + QString::number(C);
}

MeterState meterTick(const MeterInput& in) {
    MeterState m;
    const SignalReadings& s = in.signal;
    const double scaleWidth = in.frameWidth - 8;
    m.MaxSnr = std::max(s.MaxSnr, s.SignalSnr);
    m.LevelPercent = int32_t(std::min(roundHalfEven(double(s.SignalSnr) * 5), 100.0));
    m.levelText = levelMeterText(s.SignalSnr);
    m.levelBarWidth = std::max(0, int(roundHalfEven(scaleWidth / 100 * m.LevelPercent)));
    m.rfText = rfMeterText(s.RfLevelDbm);
    // The level scale spans 0..20 dB, the RF scale -65..-25 dBm.
    m.MaxSnr = std::min(m.MaxSnr, 20.0f);
    m.MaxRfDbm = std::min(s.MaxRfDbm, -25.0f);
    m.RfLevelDbm = std::min(s.RfLevelDbm, -25.0);
    m.maxLevelLeft = int(roundHalfEven(scaleWidth / 20 * m.MaxSnr)) + 6;
    m.rfBarWidth = std::max(0, int(roundHalfEven((m.RfLevelDbm + 65) * scaleWidth / 40)));
    m.maxRfLeft = int(roundHalfEven((double(m.MaxRfDbm) + 65) * scaleWidth / 40)) + 8;
    return m;
}

// ---- SNR board ----------------------------------------------------------------------------------------

void RfAverageWindow::shift() {
    std::copy(entries_.begin() + kNewPerTick, entries_.end(), entries_.begin());
    std::copy(read_.begin() + kNewPerTick, read_.end(), read_.begin());
}

void RfAverageWindow::setReading(int k, float levelDbm) {
    if (k < 0 || k >= kNewPerTick) return;
    entries_[size_t(kSize - kNewPerTick + k)] = levelDbm;
    read_[size_t(kSize - kNewPerTick + k)] = true;
}

double RfAverageWindow::mean() const {
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!read_[i]) continue;
        sum += entries_[i];
        ++count;
    }
    return count == 0 ? 0.0 : sum / count;
}

BoardDigits boardDigits(float snrDb) {
    const int64_t hundredths = wholeUnits(double(snrDb) * 100);
    BoardDigits d;
    d.T = int(hundredths / 1000);
    d.U = int(hundredths / 100 % 10);
    d.d1 = int(hundredths / 10 % 10);
    d.d2 = int(hundredths % 10);
    return d;
}

QString boardSnrText(float snrDb) {
    if (snrDb < 0) return QStringLiteral("ZERO");
    const BoardDigits d = boardDigits(snrDb);
    return (d.T != 0 ? QString::number(d.T) : QStringLiteral(" ")) + QString::number(d.U) + QChar('.') +
           QString::number(d.d1) + QString::number(d.d2);
}

QStringList voiceFiles(float snrDb, bool russian, bool english) {
    QStringList files;
    BoardDigits d = boardDigits(snrDb);
    // One decimal: the spoken number is SNR x 10 in hundreds, tens and units.
    if (d.d2 > 4) ++d.d1;
    if (d.d1 == 10) {
        d.d1 = 0;
        ++d.U;
    }
    if (d.U == 10) {
        d.U = 0;
        ++d.T;
    }
    if (d.U == 1) d.d1 = 0;  // a teen has no file of its own: say the ten only
    const auto say = [&](const QString& folder) {
        if (!(snrDb > 0)) {
            files << folder + QStringLiteral("/0.wav");
            return;
        }
        if (d.T != 0) files << folder + QStringLiteral("/") + QString::number(d.T) + QStringLiteral("00.wav");
        if (d.U != 0) files << folder + QStringLiteral("/") + QString::number(d.U) + QStringLiteral("0.wav");
        if (d.d1 != 0) files << folder + QStringLiteral("/") + QString::number(d.d1) + QStringLiteral(".wav");
    };
    if (russian) say(QStringLiteral("RUS"));
    if (english) say(QStringLiteral("ENG"));
    return files;
}

QColor boardBarColor(int levelPercent) {
    const int v = levelPercent;
    if (v > 49) return QColor(5, 250, (v * 5 + 11) % 256);
    return QColor(std::clamp(255 - v * 5, 0, 255), std::clamp(v * 5, 0, 255), 5);
}

BoardLayout boardLayout(const BoardLayoutInput& in) {
    BoardLayout b;
    const int w = std::max(in.width, 220);
    const int k1 = -int(roundHalfEven(w / 340.0 * 120));
    const int k2 = -int(roundHalfEven(w / 330.0 * 31));
    b.snrFontHeight = k1;
    b.snrTop = k1 / 30;
    b.snrLeft = -k1 / 9;
    if (in.zero) b.snrLeft -= int(roundHalfEven(w / 30.0));
    b.tagFontHeight = k2;
    b.tagTop = b.snrTop - k1 + 5;
    b.tagLeft = std::max(w + int(in.tagText.size()) * k2 - k1 / 2, -k2 / 4);
    b.frameTop = b.tagTop - k2 + 5;
    b.frameLeft = 2;
    b.frameWidth = w - 10;
    b.barTop = b.frameTop + 4;
    b.barLeft = b.frameLeft + 4;
    b.barWidth = std::max(0, int(roundHalfEven((b.frameWidth - 8) / 100.0 * in.levelPercent)));
    b.markerTop = b.barTop;
    b.markerLeft = b.frameLeft + b.frameWidth - 4 - in.markerWidth;
    b.valueTop = b.averageTop = b.barTop + 1;
    // 11 pixels per character of the bar font: the value sits centred in the bar, or right of it when
    // the bar is too short to hold it.
    const int text3 = 11 * in.valueChars;
    b.valueLeft = (b.barWidth - text3) / 2 + 6;
    if (b.barLeft + b.barWidth - 12 < b.valueLeft + text3) b.valueLeft = b.barLeft + b.barWidth + 4;
    const int text4 = 11 * in.averageChars;
    b.averageLeft = b.markerLeft + 6;
    if (b.averageLeft + text4 > b.frameWidth) b.averageLeft = b.frameWidth - text4;
    b.formHeight = b.frameTop + 66;
    return b;
}

int32_t boardLevelPercent(float snrDb) {
    return int32_t(std::min(roundHalfEven(double(snrDb)), 100.0));
}

QString boardAverageText(double averageDbm, QChar decimalSeparator) {
    return shortestText(roundHalfEven(averageDbm * 10) * 0.1, decimalSeparator);
}
