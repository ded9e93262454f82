// The feed report run through a fake host and the fake tuner: what it asks of Get Lock, the row it
// appends and completes, the report it hands over and the status lines, for a carrier that locks and
// shows on the constellation, and for the ways a run ends early (no capture, no lock, a full table).
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <vector>

#include "FakeTunerDevice.h"
#include "feedreport/FeedReportSession.h"
#include "platform/Clock.h"

namespace {

constexpr int32_t kCarrierKhz = 11036000;

// A QPSK capture: the four points at (+-40, +-40), each with a small spread.
std::vector<uint8_t> qpskCapture() {
    std::vector<uint8_t> bytes;
    for (int n = 0; n < 400; ++n) {
        const int i = (n % 2 ? 40 : -40) + (n % 7) - 3, q = (n / 2 % 2 ? 40 : -40) + (n % 5) - 2;
        bytes.push_back(uint8_t(int8_t(i)));
        bytes.push_back(uint8_t(int8_t(q)));
    }
    return bytes;
}

struct LockCall {
    bool atCarrier;
    int32_t freqKhz;
    SignalInfoRec given;  // the record the run handed over
    float givenSnrDb;
};

struct RowWritten {
    int row;
    SignalInfoRec rec;
    float margin;
    QString label;
};

// The window side of the run, recorded. Get Lock answers with `lockRecord`; the table gives row
// `rowToGive` (0: full).
struct FakeHost final : FeedReportHost {
    QImage report = QImage(kReportWidth, kReportHeight, QImage::Format_RGB32);
    QImage feed = QImage(kFeedWidth, kFeedHeight, QImage::Format_RGB32);
    SignalInfoRec lockRecord = lockedRecord(kCarrierKhz, 0, 27500000, 10.0);
    int rowToGive = 7;

    QStringList statuses;
    int reportsShown = 0;
    std::vector<LockCall> locks;
    std::vector<float> appendedMargins;
    std::vector<int32_t> appendedFreqs;
    std::vector<RowWritten> rows;
    std::vector<std::optional<QString>> completions;

    QImage& reportPicture() override { return report; }
    QImage& feedPicture() override { return feed; }
    void feedPictureChanged() override {}
    void showReport() override { ++reportsShown; }
    void setStatus(const QString& text) override { statuses << text; }
    void pumpMessages() override {}
    void getLock(FeedSignal& signal, bool atCarrier, int32_t freqKhz) override {
        locks.push_back({atCarrier, freqKhz, signal.rec, signal.snrDb});
        signal.rec = lockRecord;
        if (lockRecord.Locked != 0) signal.snrDb = float(lockRecord.Snr);
    }
    void showSignalText(FeedLabel, const QString&) override {}
    void showStreamCount(int) override {}
    int appendRow(int, int32_t freq100Khz, float margin, const QString&, const SignalInfoRec&) override {
        appendedFreqs.push_back(freq100Khz);
        appendedMargins.push_back(margin);
        return rowToGive;
    }
    void completeRow(int row, const SignalInfoRec& rec, float margin, const QString& label) override {
        rows.push_back({row, rec, margin, label});
    }
    void reportComplete(const std::optional<QString>& freqTag) override { completions.push_back(freqTag); }
};

FeedReportRequest baseRequest() {
    static const IqGeometryTable geometry = buildIqGeometryTable();
    static std::vector<uint8_t> samples(size_t(2 * kIqBufferSamples), 0);
    FeedReportRequest rq;
    rq.freqKhz = kCarrierKhz;
    rq.freqText = QString::number(kCarrierKhz);
    rq.polarizationItem = 0;
    rq.polarizationText = QStringLiteral("H");
    rq.topLevelDbm = -25;
    rq.inputPoint = 1;
    rq.points = 400;
    rq.steps = 3;
    rq.iq = IqWorkspace{&geometry, &samples};
    rq.signal.snrDb = 5;
    return rq;
}

TEST(FeedReportSession, CarrierThatLocksIsMeasuredAndItsRowAppendedThenCompletedWithItsMargin) {
    FakeTunerDevice tuner;
    tuner.iqSamples = qpskCapture();
    tuner.signalInfo = lockedRecord(kCarrierKhz, 0, 27500000, 10.0);  // SignalInfo's refresh
    VirtualClock clock;
    FakeHost host;
    const FeedReportResult r = runFeedReport(tuner, clock, baseRequest(), host);

    // Get Lock twice: at the carrier with the run's fresh readings (SNR -3 until a lock), then as it stands.
    ASSERT_EQ(host.locks.size(), 2u);
    EXPECT_TRUE(host.locks[0].atCarrier);
    EXPECT_EQ(host.locks[0].freqKhz, kCarrierKhz);
    EXPECT_FLOAT_EQ(host.locks[0].givenSnrDb, -3.0f);
    EXPECT_FALSE(host.locks[1].atCarrier);
    EXPECT_EQ(host.locks[1].given.FreqKhz, kCarrierKhz);

    ASSERT_TRUE(r.figures.present);
    EXPECT_GE(r.figures.Presence, 1);
    EXPECT_EQ(tuner.iqInputPoints, (std::vector<int32_t>{1, 1, 1}));  // no token captures without "TBS-6983"
    ASSERT_EQ(host.appendedFreqs, (std::vector<int32_t>{kCarrierKhz / 100}));
    // The row is completed with the margin it was appended with and the required Es/N0 that gives it.
    ASSERT_EQ(host.rows.size(), 1u);
    const RowWritten& row = host.rows[0];
    EXPECT_EQ(row.row, 7);
    EXPECT_FLOAT_EQ(row.margin, host.appendedMargins[0]);
    EXPECT_FLOAT_EQ(row.margin, r.figures.Margin);
    EXPECT_NEAR(row.rec.Snr - r.figures.RequiredEsNo, row.margin, 1e-4);
    EXPECT_EQ(row.rec.Locked, -1);
    EXPECT_EQ(row.rec.LevelDbm, r.figures.Validity);
    EXPECT_EQ(row.rec.SymbolRate, 27500000);
    EXPECT_EQ(row.label, QStringLiteral("27500 "));
    ASSERT_TRUE(r.requiredEsNo.has_value());
    EXPECT_FLOAT_EQ(*r.requiredEsNo, r.figures.RequiredEsNo);
    EXPECT_EQ(r.signal.rec.LevelDbm, r.figures.Validity);  // the record the state takes back is the row's
    EXPECT_EQ(r.signal.transponderFreqKhz, kCarrierKhz);

    ASSERT_EQ(host.completions.size(), 1u);
    EXPECT_EQ(host.completions[0], std::optional<QString>(QStringLiteral("11036_H")));
    EXPECT_GE(host.reportsShown, 3 + 1);  // every step, the analysis and the end
    ASSERT_GE(host.statuses.size(), 5);
    EXPECT_EQ(host.statuses.first(), QStringLiteral(" Blind searching at 11036000kHz  H"));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("  Constellation  Step 3 of 3")));
    EXPECT_TRUE(host.statuses[host.statuses.size() - 2].startsWith(QStringLiteral(" Forecast of MODCOD complited ")));
    EXPECT_EQ(host.statuses.last(), QStringLiteral(" Last searching at 11036.0MHz  H   Find  F = 11036000 kHz "));
}

// The ways a run ends without a complete report, and the forecast's token captures.
TEST(FeedReportSession, RunsThatEndEarlyAddNoRowOrLeaveItUncompletedAndTheForecastCapturesTokens) {
    struct Case {
        const char* name;
        bool iqCapture = true;        // the tuner delivers IQ samples
        bool locks = true;            // Get Lock locks the carrier
        int rowToGive = 7;            // 0: the table is full
        int polarizationItem = 0;
        bool fromSpectrum = false;    // started by the spectrum's double click at 11040.5 MHz
        bool modcodForecast = false;
        // Expected
        size_t rowsAppended, rowsCompleted;
        std::optional<QString> tag;   // of the completed report (none: not completed)
        const char* statusSeen;       // a status line of the run
        std::vector<int32_t> inputPoints;
    };
    const Case cases[] = {
        {"no IQ capture", false, true, 7, 0, false, false, 0, 0, std::nullopt,
         " Last searching at 11036.0MHz  H   Find  F = 11036000 kHz ", {1, 1, 1}},
        {"no lock", true, false, 7, 0, false, false, 1, 1, QStringLiteral("11036_H"),
         "Frequency  11036.0 MHz  H/L (18V)   Power   -25.0 dBm ", {1, 1, 1}},
        {"table full", true, true, 0, 0, false, false, 1, 0, QStringLiteral("11036_H"),
         " Last searching at 11036.0MHz  H   Find  F = 11036000 kHz ", {1, 1, 1}},
        {"circular polarization item: no tag", true, true, 7, 2, false, false, 1, 1, std::nullopt,
         " Last searching at 11036.0MHz  L   Find  F = 11036000 kHz ", {1, 1, 1}},
        {"from the spectrum", true, true, 7, 1, true, false, 1, 1, QStringLiteral("11036_V"),
         " Last searching at 11040.5MHz  V   Find  F = 11036000 kHz ", {1, 1, 1}},
        {"MODCOD forecast", true, true, 7, 0, false, true, 1, 1, QStringLiteral("11036_H"),
         " Last searching at 11036.0MHz  H   Find  F = 11036000 kHz ", {1, 1, 1, 24, 24, 24}},
    };
    for (const Case& c : cases) {
        FakeTunerDevice tuner;
        if (!c.iqCapture) tuner.caps &= ~kCapIqScan;
        tuner.iqSamples = qpskCapture();
        tuner.signalInfo = lockedRecord(kCarrierKhz, 0, 27500000, 10.0);
        VirtualClock clock;
        FakeHost host;
        host.rowToGive = c.rowToGive;
        if (!c.locks) host.lockRecord = SignalInfoRec{};
        FeedReportRequest rq = baseRequest();
        rq.polarizationItem = c.polarizationItem;
        rq.polarizationText = QStringList{"H", "V", "L", "R"}[c.polarizationItem];
        rq.fromSpectrum = c.fromSpectrum;
        rq.clickFreqMhz = 11040.5f;
        rq.modcodForecast = c.modcodForecast;
        const FeedReportResult r = runFeedReport(tuner, clock, rq, host);

        EXPECT_TRUE(r.figures.present) << c.name;
        EXPECT_EQ(host.appendedFreqs.size(), c.rowsAppended) << c.name;
        EXPECT_EQ(host.rows.size(), c.rowsCompleted) << c.name;
        EXPECT_EQ(host.completions.size(), c.rowsAppended) << c.name;
        if (!host.completions.empty()) {
            EXPECT_EQ(host.completions[0], c.tag) << c.name;
        }
        EXPECT_EQ(r.requiredEsNo.has_value(), c.rowsAppended > 0) << c.name;
        EXPECT_TRUE(host.statuses.contains(QString::fromLatin1(c.statusSeen))) << c.name << ": "
                                                                                << host.statuses.join('|').toStdString();
        EXPECT_EQ(tuner.iqInputPoints, c.inputPoints) << c.name;
        if (c.rowsAppended > 0) {  // SNR - required = margin, whether the row was written or not
            EXPECT_NEAR(r.signal.rec.Snr - r.figures.RequiredEsNo, r.figures.Margin, 1e-4) << c.name;
        } else {
            EXPECT_EQ(r.figures.Presence, 0) << c.name;
        }
    }
}

}  // namespace
