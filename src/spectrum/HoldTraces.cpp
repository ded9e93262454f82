/*
 * Keeps, per polarization, a running maximum and minimum level for every point and a bounded queue
 * of recent sweeps stored as milliwatts. addSweep updates all three at once, and level reads them
 * back. The extremes start as NaN, so a point no sweep has covered reports nothing. The average
 * divides the summed power only by the sweeps that covered the index, then converts back to dBm.
 */
#include "spectrum/HoldTraces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
}

HoldTraces::HoldTraces(int points, int averageCount) : points_(std::max(1, points)), averageCount_(std::max(1, averageCount)) {
    clear();
}

void HoldTraces::clear() {
    for (Pol& p : pol_) {
        p.max.assign(size_t(points_), kNone);
        p.min.assign(size_t(points_), kNone);
        p.recent.clear();
    }
    sweeps_[0] = sweeps_[1] = 0;
}

void HoldTraces::setAverageCount(int n) {
    averageCount_ = std::max(1, n);
    for (Pol& p : pol_)
        while (int(p.recent.size()) > averageCount_) p.recent.pop_front();
}

void HoldTraces::addSweep(int polarization, int firstIndex, std::span<const float> levelsDbm) {
    // Bit 0 of the polarization picks the slot, so any int maps to slot 0 or 1; the sweep counter
    // uses the same bit.
    Pol& p = pol_[polarization & 1];
    Sweep s;
    s.first = firstIndex;
    s.mw.reserve(levelsDbm.size());
    for (size_t k = 0; k < levelsDbm.size(); ++k) {
        const float v = levelsDbm[k];
        s.mw.push_back(std::pow(10.0f, v / 10.0f));
        const int i = firstIndex + int(k);
        // Power is stored for every level, even one whose index falls outside the band; only the
        // extremes are limited to 0 .. points - 1.
        if (i < 0 || i >= points_) continue;
        float& mx = p.max[size_t(i)];
        float& mn = p.min[size_t(i)];
        mx = std::isnan(mx) ? v : std::max(mx, v);
        mn = std::isnan(mn) ? v : std::min(mn, v);
    }
    p.recent.push_back(std::move(s));
    while (int(p.recent.size()) > averageCount_) p.recent.pop_front();
    ++sweeps_[polarization & 1];
}

std::optional<float> HoldTraces::level(HoldKind kind, int polarization, int index) const {
    if (index < 0 || index >= points_) return std::nullopt;
    const Pol& p = pol_[polarization & 1];
    if (kind != HoldKind::Avg) {
        const float v = (kind == HoldKind::Max ? p.max : p.min)[size_t(index)];
        if (std::isnan(v)) return std::nullopt;
        return v;
    }
    double sum = 0;
    int n = 0;
    for (const Sweep& s : p.recent) {
        const int k = index - s.first;
        if (k < 0 || k >= int(s.mw.size())) continue;
        sum += double(s.mw[size_t(k)]);
        ++n;
    }
    if (n == 0) return std::nullopt;
    // Example: two sweeps at -50 and -40 dBm average (1e-5 + 1e-4) / 2 = 5.5e-5 mW, about -42.6
    // dBm, not the -45 a mean of dB values would give.
    return float(10.0 * std::log10(sum / n));
}
