/*
 * Writes and reads the per-carrier signal log and draws its strip chart. signalLogLine and
 * parseSignalLogLine form a pair over an eight-field comma line whose order matches
 * signalLogHeader. SignalLogFile opens a new file under a name not already taken and writes the
 * header. It then appends one flushed line per sample and remembers the last line. paintStripChart
 * uses clockMs for the time axis and the wall time only to label it; lines read back from a file
 * leave clockMs at 0.
 */
#include "report/SignalLog.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "common/NumberText.h"
#include "tuner/TunerDevice.h"

QString signalLogHeader() { return QStringLiteral("time,MHz,pol,level_dBm,snr_dB,ber,locked,mer_dB"); }

// The fields keep the header's order. An absent MER leaves its field empty rather than dropping
// it, so every line has exactly eight fields. BER is written in exponent form with two decimals,
// so 0.000015 becomes 1.50e-05, and Qt::ISODate writes whole seconds.
QString signalLogLine(const LogSample& s) {
    return s.time.toString(Qt::ISODate) + QLatin1Char(',') + formatFixed(s.freqMhz, 0, 1) + QLatin1Char(',') +
           (s.vertical ? QLatin1Char('V') : QLatin1Char('H')) + QLatin1Char(',') + formatFixed(s.levelDbm, 0, 1) +
           QLatin1Char(',') + formatFixed(s.snrDb, 0, 2) + QLatin1Char(',') + QString::number(s.ber, 'e', 2) +
           QLatin1Char(',') + (s.locked ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(',') +
           (s.merDb ? formatFixed(*s.merDb, 0, 2) : QString());
}

std::optional<LogSample> parseSignalLogLine(const QString& line) {
    const QStringList f = line.split(QLatin1Char(','));
    // A line with a comma too few or too many is refused. The header line is refused as well,
    // since "time" is not a valid date. The clock reading is not stored in the line, so clockMs
    // stays 0.
    if (f.size() != 8) return std::nullopt;
    LogSample s;
    s.time = QDateTime::fromString(f[0], Qt::ISODate);
    const auto mhz = parseDecimal(f[1]), level = parseDecimal(f[3]), snr = parseDecimal(f[4]), ber = parseDecimal(f[5]);
    // The polarization must be exactly H or V and the lock flag exactly 0 or 1; any bad field
    // refuses the whole line.
    if (!s.time.isValid() || !mhz || !level || !snr || !ber || (f[2] != QLatin1String("H") && f[2] != QLatin1String("V")) ||
        (f[6] != QLatin1String("0") && f[6] != QLatin1String("1")))
        return std::nullopt;
    s.freqMhz = *mhz;
    s.vertical = f[2] == QLatin1String("V");
    s.levelDbm = *level;
    s.snrDb = *snr;
    s.ber = *ber;
    s.locked = f[6] == QLatin1String("1");
    // An empty MER field means none was measured; a non-empty one must parse.
    if (!f[7].isEmpty()) {
        const auto mer = parseDecimal(f[7]);
        if (!mer) return std::nullopt;
        s.merDb = *mer;
    }
    return s;
}

QString signalLogFileName(double freqMhz, bool vertical, const QDateTime& start) {
    // The frequency is rounded to whole MHz, so 11778.6 becomes 11779_V_ followed by the start
    // time in yyMMddHHmm.
    return QString::number(std::lround(freqMhz)) + (vertical ? QStringLiteral("_V_") : QStringLiteral("_H_")) +
           start.toString(QStringLiteral("yyMMddHHmm")) + QStringLiteral(".csv");
}

bool SignalLogFile::open(const QString& folder, const QString& fileName, QString* error) {
    // Any previous file is closed and the last line forgotten first, so a failed open leaves the
    // object closed.
    close();
    lastLine_.clear();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Cannot create the folder ") + folder;
        return false;
    }
    const QString stem = QFileInfo(fileName).completeBaseName();
    QString path = folder + QLatin1Char('/') + fileName;
    // The suffix number starts at 2 and counts up until a free name is found. completeBaseName
    // strips only the last extension, and a numbered name always ends in .csv.
    for (int n = 2; QFileInfo::exists(path); ++n) path = folder + QLatin1Char('/') + stem + QStringLiteral("-%1.csv").arg(n);
    file_.setFileName(path);
    // NewOnly: a file that appeared between the look and the open is never written over.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
        if (error) *error = QStringLiteral("Cannot create file \"%1\". %2").arg(path, file_.errorString());
        return false;
    }
    const QByteArray head = (signalLogHeader() + QLatin1Char('\n')).toUtf8();
    // The header is flushed at once. If it cannot be written, the file is closed, so isOpen()
    // shows the failure.
    if (file_.write(head) != head.size() || !file_.flush()) {
        if (error) *error = QStringLiteral("Cannot write file \"%1\". %2").arg(path, file_.errorString());
        file_.close();
        return false;
    }
    return true;
}

bool SignalLogFile::append(const LogSample& sample, QString* error) {
    // Without an open file it returns false and leaves error untouched.
    if (!file_.isOpen()) return false;
    const QString line = signalLogLine(sample);
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // One write of the whole line, handed to the system at once: a crash after it keeps the line.
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        if (error) *error = QStringLiteral("Cannot write file \"%1\". %2").arg(file_.fileName(), file_.errorString());
        return false;
    }
    // Only a line that was written whole becomes lastLine_, and it is kept without its line end.
    lastLine_ = line;
    return true;
}

bool carrierLocked(TunerDevice& tuner) {
    uint8_t locked = 0, quality = 0;
    int32_t level = 0;
    float snr = 0, ber = 0;
    // True only when the status call returns non-zero and its lock flag is set; the other readings
    // are discarded.
    return tuner.GetSignalExEx(&locked, &quality, &level, &snr, &ber) != 0 && locked != 0;
}

namespace {
// Scale of one curve: whole 5 dB steps around the shown values.
struct Scale {
    double lo = 0, hi = 1;
};
// The range starts from the given defaults, so it always covers them; the shown values can only
// widen it. With the level defaults -60 to -30 and samples from -72 to -41, lo becomes
// floor(-72.5/5)*5 = -75 and hi becomes ceil(-29.5/5)*5 = -25.
Scale scaleOf(const std::vector<const LogSample*>& shown, double LogSample::*value, double lo, double hi) {
    Scale s{lo, hi};
    for (const LogSample* p : shown) {
        s.lo = std::min(s.lo, p->*value);
        s.hi = std::max(s.hi, p->*value);
    }
    // Whole 5 dB steps with at least 0.5 dB to spare, so that no curve runs on the frame.
    s.lo = std::floor((s.lo - 0.5) / 5) * 5;
    s.hi = std::ceil((s.hi + 0.5) / 5) * 5;
    // Keeps the span at least 5 dB, so yOf never divides by zero.
    if (s.hi - s.lo < 5) s.hi = s.lo + 5;
    return s;
}
}  // namespace

void paintStripChart(QImage& image, const std::vector<LogSample>& samples, int64_t endMs, int64_t spanMs) {
    image.fill(Qt::white);
    QPainter p(&image);
    // Leaves 56 px on each side for the two scales, 24 px above for the titles and 28 px below for
    // the time labels. An image too small for these margins, or a span that is not positive, stays
    // blank white.
    const int left = 56, right = image.width() - 56, top = 24, bottom = image.height() - 28;
    if (right <= left || bottom <= top || spanMs <= 0) return;
    const int64_t startMs = endMs - spanMs;
    std::vector<const LogSample*> shown;
    // Both ends of the window are inclusive. The bands and curves join samples in the vector's
    // order, so the samples are expected in clock order.
    for (const LogSample& s : samples)
        if (s.clockMs >= startMs && s.clockMs <= endMs) shown.push_back(&s);
    const Scale level = scaleOf(shown, &LogSample::levelDbm, -60, -30);
    const Scale snr = scaleOf(shown, &LogSample::snrDb, 0, 15);
    const auto xOf = [&](int64_t ms) { return left + double(ms - startMs) * (right - left) / double(spanMs); };
    const auto yOf = [&](const Scale& s, double v) { return bottom - (v - s.lo) * (bottom - top) / (s.hi - s.lo); };

    // A lost lock: red from its first sample to the next locked one.
    for (size_t i = 0; i < shown.size(); ++i) {
        // Each unlocked sample paints from its own x to the next sample's x, at least 2 px wide. A
        // run of unlocked samples thus forms one band that ends at the next sample, and a final
        // unlocked sample gets a 2 px band.
        if (shown[i]->locked) continue;
        const double x1 = xOf(shown[i]->clockMs);
        const double x2 = i + 1 < shown.size() ? xOf(shown[i + 1]->clockMs) : x1 + 2;
        p.fillRect(QRectF(x1, top, std::max(2.0, x2 - x1), bottom - top), QColor(255, 180, 180));
    }
    p.setPen(QColor(220, 220, 220));
    // Six lines split the plot into five equal bands, matching the five steps of the scale labels.
    for (int k = 0; k <= 5; ++k) {
        const double y = top + k * (bottom - top) / 5.0;
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
    p.setPen(Qt::black);
    p.drawRect(left, top, right - left, bottom - top);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    for (int k = 0; k <= 5; ++k) {
        // The labels step by a fifth of each range, so a scale from -75 to -25 dBm reads -75, -65,
        // ... -25 from bottom to top.
        const double y = bottom - k * (bottom - top) / 5.0;
        p.setPen(QColor(200, 0, 0));
        p.drawText(QRectF(0, y - 7, left - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   formatFixed(level.lo + k * (level.hi - level.lo) / 5, 0, 0));
        p.setPen(QColor(0, 0, 200));
        p.drawText(QRectF(right + 4, y - 7, 50, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   formatFixed(snr.lo + k * (snr.hi - snr.lo) / 5, 0, 0));
    }
    p.setPen(QColor(200, 0, 0));
    p.drawText(QRectF(left, 2, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Level, dBm"));
    p.setPen(QColor(0, 0, 200));
    p.drawText(QRectF(right - 200, 2, 200, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("SNR, dB"));
    // Time labels every tenth of the span, from the samples' own time of day.
    if (!shown.empty()) {
        p.setPen(Qt::black);
        // The wall time at endMs comes from the newest shown sample, shifted by how far endMs lies
        // past that sample's clock. The labels therefore assume that wall time and the program
        // clock advance together.
        const QDateTime endTime = shown.back()->time.addMSecs(endMs - shown.back()->clockMs);
        // k steps by two tenths, giving six labels one fifth of the span apart: 120 s apart for a
        // span of 600000 ms.
        for (int k = 0; k <= 10; k += 2) {
            const int64_t ms = startMs + spanMs * k / 10;
            const double x = xOf(ms);
            p.drawText(QRectF(x - 40, bottom + 4, 80, 18), Qt::AlignCenter,
                       endTime.addMSecs(ms - endMs).toString(QStringLiteral("HH:mm:ss")));
        }
    }
    // Only the curves are drawn antialiased; the grid, frame and labels drawn before this point
    // are not.
    p.setRenderHint(QPainter::Antialiasing);
    const auto curve = [&](const Scale& s, double LogSample::*value, const QColor& colour) {
        QPolygonF line;
        for (const LogSample* q : shown) line << QPointF(xOf(q->clockMs), yOf(s, q->*value));
        p.setPen(QPen(colour, 1.5));
        // A lone sample is drawn as a small circle so that it still shows; with no shown samples,
        // nothing is drawn.
        if (line.size() == 1) p.drawEllipse(line.front(), 2, 2);
        else p.drawPolyline(line);
    };
    curve(level, &LogSample::levelDbm, QColor(200, 0, 0));
    curve(snr, &LogSample::snrDb, QColor(0, 0, 200));
}
