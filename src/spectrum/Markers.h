// Measuring on a registered spectrum: the trace a marker reads, the peak finders, up to four markers
// with their delta readout, C/N from a carrier's top and the floor beside it, and the channel power
// between two frequencies.
//
// What a level stands for: every registered point is one RFScan reading, the power in a 1 MHz window
// centred on the point's frequency (the simulated library integrates the carriers' raised-cosine
// spectra over that window, on top of the noise power in the same 1 MHz). The resolution bandwidth of
// the registration is therefore 1 MHz, in every step mode: the 3 and 6 MHz modes read the same 1 MHz
// windows, farther apart, and rebuild the points between. A marker on a carrier at least 1 MHz wide
// on its flat top reads (C + N) per MHz; on the floor beside it N per MHz; their ratio less one is the
// carrier's power density over the noise density, i.e. its Es/N0, which is what the tuner reports as
// SNR. The channel power sums the 1 MHz windows over a span: P = sum(10^(L/10) * step / RBW).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

constexpr double kRegistrationRbwMhz = 1.0;  // the bandwidth a registered level stands for
constexpr double kNextPeakClearDb = 3.0;     // a "next peak" stands at least this far clear on both sides
constexpr int kMaxMarkers = 4;

// Levels (dBm) at evenly spaced frequencies: the registered curve of one polarization, or a part of it.
struct Trace {
    double StartMhz = 0;  // frequency of Dbm[0]
    double StepMhz = 1;   // spacing of the points
    std::vector<float> Dbm;

    bool empty() const { return Dbm.empty(); }
    double stopMhz() const { return StartMhz + StepMhz * double(Dbm.empty() ? 0 : Dbm.size() - 1); }
    double frequencyOf(int i) const { return StartMhz + StepMhz * i; }
    // Nearest point of a frequency, clamped to the trace.
    int indexOf(double mhz) const;
    // Level at a frequency: straight line in dB between the two points around it (the ends held).
    float levelAt(double mhz) const;
};

// Index of the highest point in [fromMhz, toMhz]; on a plateau (equal points) its middle; of two
// equal separate peaks the lower frequency. Nothing on an empty trace or span.
std::optional<int> highestPeak(const Trace& t, double fromMhz, double toMhz);

// The nearest local maximum beside `fromMhz` (direction +1: higher frequencies, -1: lower) within
// [spanFromMhz, spanToMhz] that stands at least `clearDb` above the lowest point on each side before
// the curve rises higher than it or the span ends. A plateau counts as one maximum (its middle). A
// point at the span's edge is no peak: the curve beyond it is not seen.
std::optional<int> nextPeak(const Trace& t, double fromMhz, int direction, double spanFromMhz, double spanToMhz,
                            double clearDb = kNextPeakClearDb);

// C/N (dB) of a carrier from the level difference between its top and the floor beside it (dB):
// the top holds carrier plus noise, so C/N = 10 log10(10^(dL/10) - 1). Nothing when the top is not
// above the floor.
std::optional<double> carrierToNoiseDb(double topMinusFloorDb);

// Power (dBm) in [fromMhz, toMhz] (either order): the trace's levels turned into power densities per
// RBW, integrated over the span (trapezoids on the linear power, the ends interpolated). Nothing when
// the span is empty or outside the trace.
std::optional<double> channelPowerDbm(const Trace& t, double fromMhz, double toMhz, double rbwMhz = kRegistrationRbwMhz);

struct Marker {
    bool On = false;
    double FreqMhz = 0;
    int Polarization = 0;  // the curve it reads: 0 = H/L, 1 = V/R
};

// What the markers read on their traces.
struct MarkerReadout {
    struct Point {
        int Number = 0;  // 1..4
        double FreqMhz = 0;
        double LevelDbm = 0;
    };
    std::vector<Point> Points;             // the markers that are on, by number
    std::optional<double> DeltaMhz, DeltaDb;  // active marker minus marker 1 (both on, not the same)
    std::optional<double> CnDb;            // marker 1 (top) against marker 2 (floor)
    std::optional<double> ChannelPowerDbm; // between markers 1 and 2
};

// Up to four markers; one of them is active (the one "Peak" and "Next peak" move).
class MarkerSet {
public:
    const Marker& marker(int number) const { return m_[size_t(clampNumber(number) - 1)]; }
    int active() const { return active_; }
    bool any() const;
    // Puts marker `number` (1..4) at a frequency on a polarization's curve and makes it active.
    void place(int number, double freqMhz, int polarization);
    // The marker a click places: the lowest number not yet on, else the active one.
    int nextFree() const;
    void clear();
    // The readout on the curves of both polarizations (index 0 = H/L, 1 = V/R).
    MarkerReadout read(const std::array<Trace, 2>& curves) const;

private:
    static int clampNumber(int n) { return n < 1 ? 1 : (n > kMaxMarkers ? kMaxMarkers : n); }
    std::array<Marker, kMaxMarkers> m_{};
    int active_ = 1;
};
