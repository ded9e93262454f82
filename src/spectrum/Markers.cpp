/*
 * Frequency lookups on an evenly spaced trace (nearest point and linear interpolation) feed the
 * peak finders, the C/N formula and the channel-power integral. MarkerSet::read combines them.
 * Every marker's level is interpolated on its polarization's curve. The delta runs from marker 1
 * to the active marker. C/N and channel power come from markers 1 and 2.
 */
#include "spectrum/Markers.h"

#include <algorithm>
#include <cmath>

int Trace::indexOf(double mhz) const {
    if (Dbm.empty() || StepMhz <= 0) return 0;
    // Rounds to the nearest point: with start 10700 and step 1, 10702.6 MHz gives index 3.
    const double i = std::round((mhz - StartMhz) / StepMhz);
    return int(std::clamp(i, 0.0, double(Dbm.size() - 1)));
}

float Trace::levelAt(double mhz) const {
    if (Dbm.empty()) return 0.0f;
    if (StepMhz <= 0 || Dbm.size() == 1) return Dbm.front();
    const double x = std::clamp((mhz - StartMhz) / StepMhz, 0.0, double(Dbm.size() - 1));
    // The index is capped at size - 2 so that i + 1 exists; at the last frequency, i = size - 2
    // and t = 1 return the last point exactly.
    const size_t i = std::min(size_t(x), Dbm.size() - 2);
    const double t = x - double(i);
    return float(double(Dbm[i]) + (double(Dbm[i + 1]) - double(Dbm[i])) * t);
}

namespace {

// Indexes of the trace's points inside [fromMhz, toMhz]; empty when none.
struct IndexSpan {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
};
IndexSpan indexSpan(const Trace& t, double fromMhz, double toMhz) {
    if (t.Dbm.empty() || t.StepMhz <= 0) return {};
    if (fromMhz > toMhz) std::swap(fromMhz, toMhz);
    const double eps = 1e-9;
    // The small epsilon keeps a bound that lies on a point's frequency from losing that point to
    // rounding. With start 10700, step 6 and from 10712, this gives index 2.
    const double a = std::ceil((fromMhz - t.StartMhz) / t.StepMhz - eps);
    const double b = std::floor((toMhz - t.StartMhz) / t.StepMhz + eps);
    IndexSpan s;
    // A range wholly outside the trace ends with first above last, which reads as empty.
    s.first = int(std::max(a, 0.0));
    s.last = int(std::min(b, double(t.Dbm.size() - 1)));
    return s;
}

// A run of equal levels [a, b] that both neighbours lie below.
struct Plateau {
    int a = 0, b = 0;
    int middle() const { return (a + b) / 2; }
};

// The lowest level from the run's edge outwards, until a level above `top` or the span's end.
float lowestBeside(const std::vector<float>& v, int from, int step, int first, int last, float top) {
    float lowest = top;
    // Walks from `from` by `step` while it stays inside [first, last].
    for (int j = from; j >= first && j <= last; j += step) {
        if (v[size_t(j)] > top) break;
        lowest = std::min(lowest, v[size_t(j)]);
    }
    return lowest;
}

}  // namespace

std::optional<int> highestPeak(const Trace& t, double fromMhz, double toMhz) {
    const IndexSpan s = indexSpan(t, fromMhz, toMhz);
    if (s.empty()) return std::nullopt;
    const auto begin = t.Dbm.begin() + s.first, end = t.Dbm.begin() + s.last + 1;
    const auto top = std::max_element(begin, end);  // the first of equal maxima
    int a = int(top - t.Dbm.begin()), b = a;
    while (b + 1 <= s.last && t.Dbm[size_t(b + 1)] == *top) ++b;
    return (a + b) / 2;
}

std::optional<int> nextPeak(const Trace& t, double fromMhz, int direction, double spanFromMhz, double spanToMhz,
                            double clearDb) {
    const IndexSpan s = indexSpan(t, spanFromMhz, spanToMhz);
    if (s.empty()) return std::nullopt;
    const std::vector<float>& v = t.Dbm;
    const int here = t.indexOf(fromMhz);
    std::optional<int> best;
    // Each run of equal levels is visited once, left to right.
    for (int a = s.first; a <= s.last;) {
        int b = a;
        while (b + 1 <= s.last && v[size_t(b + 1)] == v[size_t(a)]) ++b;
        const Plateau run{a, b};
        a = b + 1;
        // Edges of the span are no peaks: the curve beyond them is not seen.
        if (run.a <= s.first || run.b >= s.last) continue;
        const float top = v[size_t(run.a)];
        // Only a run standing strictly above both neighbours is a local maximum.
        if (!(v[size_t(run.a - 1)] < top && v[size_t(run.b + 1)] < top)) continue;
        // A run that covers `here` lies on neither side, so the peak under the start is skipped.
        const bool onSide = direction > 0 ? run.a > here : run.b < here;
        if (!onSide) continue;
        const float left = lowestBeside(v, run.a - 1, -1, s.first, s.last, top);
        const float right = lowestBeside(v, run.b + 1, +1, s.first, s.last, top);
        if (double(top - left) < clearDb || double(top - right) < clearDb) continue;
        const int m = run.middle();
        // Keeps the nearest: the lowest middle going up, the highest going down.
        if (!best || (direction > 0 ? m < *best : m > *best)) best = m;
    }
    return best;
}

std::optional<double> carrierToNoiseDb(double topMinusFloorDb) {
    // The top holds carrier plus noise: a 10 dB difference gives 10 - 1 = 9, which is 9.54 dB.
    const double ratio = std::pow(10.0, topMinusFloorDb / 10.0) - 1.0;
    // Written as a negation so that NaN is rejected as well.
    if (!(ratio > 0)) return std::nullopt;
    return 10.0 * std::log10(ratio);
}

std::optional<double> channelPowerDbm(const Trace& t, double fromMhz, double toMhz, double rbwMhz) {
    if (t.Dbm.empty() || t.StepMhz <= 0 || rbwMhz <= 0) return std::nullopt;
    if (fromMhz > toMhz) std::swap(fromMhz, toMhz);
    fromMhz = std::max(fromMhz, t.StartMhz);
    toMhz = std::min(toMhz, t.stopMhz());
    if (!(toMhz > fromMhz)) return std::nullopt;
    // Power density (mW per MHz) at a frequency.
    const auto density = [&](double mhz) { return std::pow(10.0, double(t.levelAt(mhz)) / 10.0) / rbwMhz; };
    const IndexSpan inner = indexSpan(t, fromMhz, toMhz);
    // The integral starts at fromMhz with the interpolated density there. For example, a flat -30
    // dBm over 10 MHz at a 1 MHz RBW gives 0.001 mW per MHz times 10, which is 0.01 mW, or -20
    // dBm.
    double sumMw = 0, f0 = fromMhz, p0 = density(fromMhz);
    for (int i = inner.first; i <= inner.last; ++i) {
        const double f = t.frequencyOf(i);
        // A point at or below the current edge, such as one exactly on fromMhz, adds no zero-width
        // piece.
        if (f <= f0) continue;
        const double p = std::pow(10.0, double(t.Dbm[size_t(i)]) / 10.0) / rbwMhz;
        sumMw += (p0 + p) * 0.5 * (f - f0);
        f0 = f;
        p0 = p;
    }
    // The last trapezoid runs from the last inner point to the interpolated end.
    if (toMhz > f0) sumMw += (p0 + density(toMhz)) * 0.5 * (toMhz - f0);
    if (!(sumMw > 0)) return std::nullopt;
    return 10.0 * std::log10(sumMw);
}

bool MarkerSet::any() const {
    return std::any_of(m_.begin(), m_.end(), [](const Marker& m) { return m.On; });
}

void MarkerSet::place(int number, double freqMhz, int polarization) {
    const int n = clampNumber(number);
    m_[size_t(n - 1)] = Marker{true, freqMhz, polarization};
    active_ = n;
}

int MarkerSet::nextFree() const {
    for (int n = 1; n <= kMaxMarkers; ++n)
        if (!m_[size_t(n - 1)].On) return n;
    // When all markers are on, a click moves the active one.
    return active_;
}

void MarkerSet::clear() {
    m_ = {};
    active_ = 1;
}

MarkerReadout MarkerSet::read(const std::array<Trace, 2>& curves) const {
    MarkerReadout r;
    std::array<std::optional<double>, kMaxMarkers> level{};
    for (int n = 1; n <= kMaxMarkers; ++n) {
        const Marker& m = m_[size_t(n - 1)];
        // Only the low bit of the polarization picks the curve.
        const Trace& t = curves[size_t(m.Polarization & 1)];
        if (!m.On || t.empty()) continue;
        level[size_t(n - 1)] = double(t.levelAt(m.FreqMhz));
        r.Points.push_back({n, m.FreqMhz, *level[size_t(n - 1)]});
    }
    const Marker &m1 = m_[0], &m2 = m_[1], &ma = m_[size_t(active_ - 1)];
    // The delta needs marker 1 and the active marker both on with a level, and an active marker
    // other than 1.
    if (level[0] && active_ != 1 && level[size_t(active_ - 1)]) {
        r.DeltaMhz = ma.FreqMhz - m1.FreqMhz;
        r.DeltaDb = *level[size_t(active_ - 1)] - *level[0];
    }
    if (level[0] && level[1]) {
        r.CnDb = carrierToNoiseDb(*level[0] - *level[1]);
        // Channel power is only read when both markers sit on the same curve, at the registration
        // RBW.
        if (m1.Polarization == m2.Polarization)
            r.ChannelPowerDbm = channelPowerDbm(curves[size_t(m1.Polarization & 1)], m1.FreqMhz, m2.FreqMhz);
    }
    return r;
}
