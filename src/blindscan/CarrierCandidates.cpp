#include "blindscan/CarrierCandidates.h"

#include <algorithm>
#include <cmath>

namespace {
// Width of the stretch (MHz) whose lowest reading stands for the floor there: narrower than the gaps
// a real plan leaves between transponders now and then, wide enough to hold one.
constexpr double kFloorBlockMhz = 8.0;
// Readings this far below the fitted line (dB) are no floor: a failed reading, a dip filter.
constexpr double kFloorDropBelowDb = 2.0;
// A side of the band switch shorter than this many blocks gets no line of its own.
constexpr size_t kMinFloorBlocks = 3;
// Largest step the LNB's gain makes at the band switch (dB) when one side shows no floor of its own.
constexpr double kMaxSwitchStepDb = 3.0;
// Stretch (MHz) over which the floor may bend away from its line.
constexpr double kLocalFloorMhz = 64.0;
// A top within this (dB) of the highest reading is part of the carrier's plateau.
constexpr double kPlateauDb = 1.0;

struct Line {
    double a = 0, b = 0;  // level = a + b * index
    double at(double x) const { return a + b * x; }
};

Line fitLine(const std::vector<double>& x, const std::vector<double>& y, const std::vector<char>& use) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t k = 0; k < x.size(); ++k) {
        if (!use[k]) continue;
        n += 1;
        sx += x[k];
        sy += y[k];
        sxx += x[k] * x[k];
        sxy += x[k] * y[k];
    }
    if (n == 0) return {};
    const double det = n * sxx - sx * sx;
    if (n < 2 || std::abs(det) < 1e-9) return {sy / n, 0};
    const double b = (n * sxy - sx * sy) / det;
    return {(sy - b * sx) / n, b};
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(mid), v.end());
    return v[mid];
}

// Lowest reading of every block, then a line clipped from above until only the points on or near
// it are left: carriers lie above the floor, never below.
Line lowerLine(const std::vector<float>& lv, int from, int to, int block) {
    std::vector<double> xs, ys;
    for (int s = from; s < to; s += block) {
        int best = s;
        for (int i = s; i < std::min(to, s + block); ++i)
            if (lv[size_t(i)] < lv[size_t(best)]) best = i;
        xs.push_back(best);
        ys.push_back(lv[size_t(best)]);
    }
    std::vector<char> use(xs.size(), 1);
    Line line = fitLine(xs, ys, use);
    if (xs.size() < kMinFloorBlocks) return {*std::min_element(ys.begin(), ys.end()), 0};
    auto clip = [&](double below) {
        for (int iter = 0; iter < 60; ++iter) {
            std::vector<char> next(xs.size(), 0);
            size_t kept = 0;
            for (size_t k = 0; k < xs.size(); ++k) {
                const double r = ys[k] - line.at(xs[k]);
                // A point clipped earlier comes back when the line has come down to it.
                next[k] = r <= 0.5 && r >= below;
                kept += size_t(next[k]);
            }
            if (kept < 2 || next == use) return;
            use = next;
            line = fitLine(xs, ys, use);
        }
    };
    clip(-1e9);                // down to the lower envelope
    clip(-kFloorDropBelowDb);  // without the odd reading far below it
    return line;
}

struct SegmentFloor {
    Line line;
    double offset = 0;
    std::vector<double> residuals;  // of the readings near the floor, for the scatter
};

// The line moved onto the readings of the floor: the densest cluster of readings within a few dB
// of it (the block minima lie below the floor by about 1.5 times the scatter, and further where a
// 3 or 6 MHz registration's rebuilt curve undershoots beside strong carriers), then their median.
double floorOffset(const std::vector<double>& residuals) {
    std::vector<double> r;
    for (double d : residuals)
        if (d >= -3.0 && d <= 4.0) r.push_back(d);
    if (r.empty()) return 0;
    std::sort(r.begin(), r.end());
    constexpr double kClusterDb = 1.2;
    size_t best = 0, bestCount = 0;
    for (size_t i = 0, j = 0; i < r.size(); ++i) {
        while (j < r.size() && r[j] - r[i] <= kClusterDb) ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = i;
        }
    }
    return median(std::vector<double>(r.begin() + long(best), r.begin() + long(best + bestCount)));
}

void centreOnReadings(const std::vector<float>& lv, int from, int to, SegmentFloor& seg) {
    std::vector<double> all;
    for (int i = from; i < to; ++i) all.push_back(lv[size_t(i)] - seg.line.at(i));
    seg.offset = floorOffset(all);
    seg.residuals.clear();
    for (double d : all)
        if (std::abs(d - seg.offset) <= 1.0) seg.residuals.push_back(d - seg.offset);
    if (!seg.residuals.empty()) {
        const double m = median(seg.residuals);
        seg.offset += m;
        for (double& d : seg.residuals) d -= m;
    }
}
}  // namespace

double NoiseFloor::atMhz(const LevelCurve& curve, double mhz) const {
    if (floorDbm.empty()) return -50.0;
    const double x = std::clamp((mhz - curve.startMhz) / curve.stepMhz, 0.0, double(floorDbm.size() - 1));
    const size_t i = size_t(std::floor(x));
    if (i + 1 >= floorDbm.size()) return floorDbm.back();
    const double t = x - double(i);
    return floorDbm[i] * (1 - t) + floorDbm[i + 1] * t;
}

NoiseFloor estimateNoiseFloor(const LevelCurve& curve, double bandSwitchMhz) {
    NoiseFloor out;
    const std::vector<float>& lv = curve.levelsDbm;
    const int n = int(lv.size());
    if (n == 0) return out;
    out.floorDbm.assign(size_t(n), lv[0]);
    int split = n;  // first level of the upper band
    if (bandSwitchMhz > curve.startMhz && bandSwitchMhz <= curve.endMhz())
        split = int(std::ceil((bandSwitchMhz - curve.startMhz) / curve.stepMhz - 1e-9));
    const int block = std::max(3, int(std::lround(kFloorBlockMhz / curve.stepMhz)));

    std::vector<std::pair<int, int>> ranges;
    if (split > 0) ranges.push_back({0, split});
    if (split < n) ranges.push_back({split, n});
    std::vector<SegmentFloor> segs(ranges.size());
    std::vector<bool> ownLine(ranges.size());
    for (size_t s = 0; s < ranges.size(); ++s) {
        const auto [from, to] = ranges[s];
        ownLine[s] = size_t((to - from + block - 1) / block) >= kMinFloorBlocks;
        segs[s].line = lowerLine(lv, from, to, block);
        centreOnReadings(lv, from, to, segs[s]);
    }
    // A side too short for a line of its own (a view ending just past the switch): its lowest
    // reading, but no higher than the other side's floor plus the largest switch step, so that a
    // carrier covering that whole side is still seen.
    if (ranges.size() == 2 && ownLine[0] != ownLine[1]) {
        const size_t shortSide = ownLine[0] ? 1 : 0, other = 1 - shortSide;
        const double joint = segs[other].line.at(split) + segs[other].offset + kMaxSwitchStepDb;
        Line& l = segs[shortSide].line;
        if (l.at(split) + segs[shortSide].offset > joint) {
            l = {joint, 0};
            segs[shortSide].offset = 0;
        }
    }
    const int window = std::max(8, int(std::lround(kLocalFloorMhz / curve.stepMhz)));
    std::vector<double> all;
    for (size_t s = 0; s < ranges.size(); ++s) {
        const auto [from, to] = ranges[s];
        for (int i = from; i < to; ++i) out.floorDbm[size_t(i)] = float(segs[s].line.at(i) + segs[s].offset);
        // Where the floor bends away from the line (a rebuilt curve, an LNB's uneven gain), the
        // readings of the floor in each stretch of 64 MHz move it; between stretches linearly.
        std::vector<std::pair<double, double>> local;  // (index, offset)
        for (int w = from; w < to; w += window) {
            const int end = std::min(to, w + window);
            std::vector<double> r;
            for (int i = w; i < end; ++i) r.push_back(lv[size_t(i)] - out.floorDbm[size_t(i)]);
            const double off = floorOffset(r);
            const auto near = std::count_if(r.begin(), r.end(), [off](double d) { return std::abs(d - off) <= 1.0; });
            if (near >= std::max<long>(4, (end - w) / 4)) local.push_back({(w + end - 1) / 2.0, off});
        }
        if (!local.empty()) {
            size_t k = 0;
            for (int i = from; i < to; ++i) {
                while (k + 1 < local.size() && local[k + 1].first <= i) ++k;
                double off = local[k].second;
                if (i > local[k].first && k + 1 < local.size()) {
                    const double t = (i - local[k].first) / (local[k + 1].first - local[k].first);
                    off = local[k].second * (1 - t) + local[k + 1].second * t;
                }
                out.floorDbm[size_t(i)] += float(off);
            }
        }
        for (int i = from; i < to; ++i) {
            const double d = lv[size_t(i)] - out.floorDbm[size_t(i)];
            if (std::abs(d) <= 1.0) all.push_back(d);
        }
    }
    if (all.size() >= 8) {
        const double m = median(all);
        for (double& r : all) r = std::abs(r - m);
        out.scatterDb = std::max(0.02, 1.4826 * median(all));
    }
    return out;
}

double candidateThresholdDb(double scatterDb) { return std::max(1.5, 6.0 * scatterDb); }

std::vector<CarrierCandidate> findCarrierCandidates(const LevelCurve& curve, const NoiseFloor& floor,
                                                    const CandidateSearchOptions& options) {
    std::vector<CarrierCandidate> out;
    const int n = int(curve.levelsDbm.size());
    if (n == 0 || floor.floorDbm.size() != size_t(n)) return out;
    std::vector<double> e(static_cast<size_t>(n)), p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        e[size_t(i)] = double(curve.levelsDbm[size_t(i)]) - double(floor.floorDbm[size_t(i)]);
        p[size_t(i)] = std::pow(10.0, e[size_t(i)] / 10.0) - 1.0;  // power over the floor, in floor units
    }
    const double threshold = candidateThresholdDb(floor.scatterDb);
    const double edge = std::max(0.5, 3.0 * floor.scatterDb);     // where a region ends
    const double prominence = std::max(1.0, 5.0 * floor.scatterDb);  // a dip that separates two tops

    auto addCarrier = [&](int a, int b, int s0, int s1, int k) {
        // Plateau: the readings within 1 dB of the top; their median is the carrier's top.
        std::vector<double> top;
        for (int j = s0; j <= s1; ++j)
            if (e[size_t(j)] >= e[size_t(k)] - kPlateauDb) top.push_back(p[size_t(j)]);
        const double pTop = std::max(median(top), 1e-6);
        const double half = pTop / 2;
        // Half-power edges, interpolated between readings; at a split the dip is the edge.
        const int leftLimit = s0 == a ? std::max(0, a - 1) : s0;
        const int rightLimit = s1 == b ? std::min(n - 1, b + 1) : s1;
        int j = k;
        while (j > leftLimit && p[size_t(j - 1)] >= half) --j;
        double xl = j;  // still at half power where the limit is reached
        if (j > leftLimit) {
            const double lo = p[size_t(j - 1)], hi = p[size_t(j)];
            xl = (j - 1) + (hi > lo ? (half - lo) / (hi - lo) : 0.5);
        }
        j = k;
        while (j < rightLimit && p[size_t(j + 1)] >= half) ++j;
        double xr = j;
        if (j < rightLimit) {
            const double hi = p[size_t(j)], lo = p[size_t(j + 1)];
            xr = j + (hi > lo ? (hi - half) / (hi - lo) : 0.5);
        }
        CarrierCandidate c;
        c.centreMhz = curve.mhzAt((xl + xr) / 2);
        c.widthMhz = std::max(xr - xl, 0.0) * curve.stepMhz;
        c.lowMhz = curve.mhzAt(s0 == a ? a - 0.5 : s0);
        c.highMhz = curve.mhzAt(s1 == b ? b + 0.5 : s1);
        c.topDb = 10.0 * std::log10(1.0 + pTop);
        c.coarse = curve.stepMhz >= 0.5 && c.widthMhz <= options.refineMaxWidthMhz;
        if (options.crossCurve && options.crossFloor && !options.crossCurve->levelsDbm.empty()) {
            const LevelCurve& x = *options.crossCurve;
            const double at = std::clamp((c.centreMhz - x.startMhz) / x.stepMhz, 0.0, double(x.levelsDbm.size() - 1));
            const size_t xi = size_t(std::lround(at));
            const double pCross = std::pow(10.0, (x.levelsDbm[xi] - options.crossFloor->atMhz(x, x.mhzAt(double(xi)))) / 10.0) - 1.0;
            if (pTop < options.crossPolarRatio * pCross) return;  // the other polarization's carrier
        }
        out.push_back(c);
    };

    int i = 0;
    while (i < n) {
        if (e[size_t(i)] < threshold) {
            ++i;
            continue;
        }
        int a = i, b = i;
        while (a > 0 && e[size_t(a - 1)] >= edge) --a;
        while (b + 1 < n && e[size_t(b + 1)] >= edge) ++b;
        i = b + 1;

        // Tops of the region and how far each rises over the higher of the dips that part it from a
        // higher top (or from the floor at the region's ends).
        std::vector<int> tops;
        for (int k = a; k <= b; ++k) {
            const bool up = k == a || e[size_t(k)] > e[size_t(k - 1)];
            const bool down = k == b || e[size_t(k)] >= e[size_t(k + 1)];
            if (!up || !down || e[size_t(k)] < threshold) continue;
            double minLeft = e[size_t(k)], minRight = e[size_t(k)];
            int j = k - 1;
            for (; j >= a && e[size_t(j)] <= e[size_t(k)]; --j) minLeft = std::min(minLeft, e[size_t(j)]);
            if (j < a) minLeft = std::min(minLeft, 0.0);
            j = k + 1;
            for (; j <= b && e[size_t(j)] <= e[size_t(k)]; ++j) minRight = std::min(minRight, e[size_t(j)]);
            if (j > b) minRight = std::min(minRight, 0.0);
            if (e[size_t(k)] - std::max(minLeft, minRight) >= prominence) tops.push_back(k);
        }
        if (tops.empty()) tops.push_back(int(std::max_element(e.begin() + a, e.begin() + b + 1) - e.begin()));
        int s0 = a;
        for (size_t t = 0; t < tops.size(); ++t) {
            int s1 = b;
            if (t + 1 < tops.size())
                s1 = int(std::min_element(e.begin() + tops[t], e.begin() + tops[t + 1] + 1) - e.begin());
            addCarrier(a, b, s0, s1, tops[t]);
            s0 = s1;
        }
    }
    return out;
}

std::vector<CarrierCandidate> refineCandidate(const CarrierCandidate& coarse, const LevelCurve& curve,
                                              const NoiseFloor& floor, double fineStepMhz,
                                              const std::function<bool(double, double&)>& readLevel, int* readings,
                                              LevelCurve* fineCurve, NoiseFloor* fineFloorOut) {
    // One reading width (about 1 MHz) beyond the span on each side, to see the floor there.
    const double from = coarse.lowMhz - 1.0, to = coarse.highMhz + 1.0;
    LevelCurve fine;
    fine.startMhz = from;
    fine.stepMhz = fineStepMhz;
    NoiseFloor fineFloor;
    fineFloor.scatterDb = floor.scatterDb;
    for (int k = 0; fine.mhzAt(k) <= to + 1e-9; ++k) {
        const double mhz = fine.mhzAt(k), under = floor.atMhz(curve, mhz);
        double level = under;
        if (!readLevel(mhz, level)) level = under;
        if (readings) ++*readings;
        fine.levelsDbm.push_back(float(level));
        fineFloor.floorDbm.push_back(float(under));
    }
    CandidateSearchOptions options;
    options.refineMaxWidthMhz = 0;
    std::vector<CarrierCandidate> found;
    for (const CarrierCandidate& c : findCarrierCandidates(fine, fineFloor, options))
        if (c.centreMhz >= coarse.lowMhz && c.centreMhz <= coarse.highMhz) found.push_back(c);
    if (fineCurve) *fineCurve = fine;
    if (fineFloorOut) *fineFloorOut = fineFloor;
    if (found.empty()) {
        CarrierCandidate c = coarse;
        c.coarse = false;
        found.push_back(c);
    }
    return found;
}
