// The signal log: one CSV line per sample of the current carrier (ISO time, MHz, polarization, level,
// SNR, BER, lock, MER), each line flushed to the system as it is written, so that a crash leaves
// every line written whole; and the strip chart of a log (level and SNR against time, lost lock as
// red bands).
#pragma once

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

class TunerDevice;

struct LogSample {
    QDateTime time;
    int64_t clockMs = 0;              // the program's clock at the sample (for the chart's time axis)
    double freqMhz = 0;
    bool vertical = false;
    double levelDbm = 0;
    double snrDb = 0;
    double ber = 0;
    bool locked = false;
    std::optional<double> merDb;      // only when a MER was measured with the sample
};

// The header line: "time,MHz,pol,level_dBm,snr_dB,ber,locked,mer_dB".
QString signalLogHeader();
// One line, "." decimals whatever the locale, no line end; an empty MER field without one.
QString signalLogLine(const LogSample& s);
// Reads a line back; none for the header or a line that is not whole.
std::optional<LogSample> parseSignalLogLine(const QString& line);

// The log file's name: "<MHz>_<H|V>_<yymmddhhmm>.csv".
QString signalLogFileName(double freqMhz, bool vertical, const QDateTime& start);

// A log file being written. open() never overwrites: a name taken already (a restart within the same
// minute) gets "-2", "-3" ... before ".csv".
class SignalLogFile {
public:
    bool open(const QString& folder, const QString& fileName, QString* error);
    bool append(const LogSample& sample, QString* error);  // writes and flushes one line
    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    const QString& lastLine() const { return lastLine_; }

private:
    QFile file_;
    QString lastLine_;
};

// Whether the tuner holds a lock now (the library's status reading).
bool carrierLocked(TunerDevice& tuner);

// The strip chart: the samples whose clock falls in [endMs - spanMs, endMs] in `image` (level dBm on
// the left scale, SNR dB on the right), time labels below, a lost lock as a red band.
void paintStripChart(QImage& image, const std::vector<LogSample>& samples, int64_t endMs, int64_t spanMs);
