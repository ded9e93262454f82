// What the feed report keeps between runs: the IQ geometry table and sample buffer (built at first
// use, shared with the HR walk), and the figures of the last run for the automation's `dump feed`.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "feedreport/Forecast.h"
#include "feedreport/IqStatistics.h"

constexpr int kIqBufferSamples = 5502;

// The figures of the last run, in the order `dump feed` prints them.
struct FeedFigures {
    bool present = false;          // a run has written figures
    StepFigures step;              // MERr, MERa, N, FER, ErrAm, ErrPh, Quality
    double SNR = 0, BER = 0;       // the record's SNR and pre-BER shown with the figures
    double SNRa = 0, SNRr = 0, SNR1 = 0, SNR2 = 0;
    double PeakHd = 0, PeakHr = 0, PeakHa = 0;  // pass B
    int Presence = 0, Validity = 0;
    float RequiredEsNo = 0, Margin = 0;
    QString Mode, Label;
    std::vector<ForecastLine> forecast;
    int32_t freqKhz = 0;           // the carrier of the run (RF, kHz) and its polarization (1 = V/R)
    int32_t polarization = 0;
};

// One "NAME=value" a line, then one "FORECAST <family> <% of tokens> <FEC> <% in family> <LM dB>"
// line per family line of the forecast.
QStringList feedDumpLines(const FeedFigures& f);

// The IQ tables a capture analysis works on: the geometry table and the sample buffer (2 bytes a
// sample), shared by the feed report and the HR walk's carrier analysis.
struct IqWorkspace {
    const IqGeometryTable* geometry = nullptr;
    std::vector<uint8_t>* samples = nullptr;
};

// What the feed report keeps between runs.
struct FeedReportData {
    IqGeometryTable geometry;      // empty until the first feed report or HR walk asks for it
    std::vector<uint8_t> samples = std::vector<uint8_t>(size_t(2 * kIqBufferSamples), 0);
    FeedFigures last;
    bool running = false;          // a run is in progress (a second start is refused)

    // The geometry table (built at the first call) and the sample buffer.
    IqWorkspace workspace();
};
