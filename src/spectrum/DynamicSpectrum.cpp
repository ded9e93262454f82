/*
 * Holds the dynamic spectrum's numbers: where the window sits on the band, the calibration of
 * readings, the reference of each polarization and its fine trace, the probe pattern of a cycle
 * and the C/N history. takeReference reads every point once and sets all pictures of a trace
 * equal. startLoop then resets the extremes and ratios, and each cycle calls refreshPolarization
 * per polarization followed by shift. Per point, the probed readings become ratios against the
 * reference; the ratios between probes are interpolated, and dividing by them moves the reference
 * to the new readings. shift delays the shown picture by one cycle, and intermediateTrace blends a
 * frame between its two latest pictures.
 */
#include "spectrum/DynamicSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numeric>

DynWindowPlace dynamicWindowPlace(int32_t transponderFreqKhz, int32_t bandMinMhz, int32_t bandMaxMhz,
                                  int32_t fswapMhz) {
    DynWindowPlace p;
    p.StartMhz = transponderFreqKhz / 1000 - kDynWindowMhz / 2;
    // The upper limit is checked after the lower one, so on a band narrower than that margin it
    // wins.
    if (p.StartMhz < bandMinMhz) p.StartMhz = bandMinMhz + 2;
    if (p.StartMhz > bandMaxMhz - 53) p.StartMhz = bandMaxMhz - 53;
    p.LofSwitchKhz = fswapMhz * 1000;
    // A window reaching over the switch frequency is read wholly on the upper oscillator.
    if (p.StartMhz > fswapMhz - 25) p.LofSwitchKhz = fswapMhz * 1000 - 25000;
    // Example: fswap 11700 and a start at 11690 lie above 11675, so the switch becomes 11675000
    // kHz.
    return p;
}

float calibratedLevel(double rawDbm, float noiseLevelDbm, float rfScale) {
    // Scales the distance from the noise level. Example: noise -90, scale 1.2, raw -60 gives -90 +
    // 30 * 1.2 = -54.
    return float(double(noiseLevelDbm) + (rawDbm - double(noiseLevelDbm)) * double(rfScale));
}

// Readings become divisors of the ratios; an exact 0 would divide by zero.
double nonZeroLevel(double levelDbm) { return levelDbm == 0.0 ? 0.01 : levelDbm; }

void smoothReference(DynReference& r) {
    // Each mean uses the unsmoothed neighbours from the copy, not the ones already replaced.
    const DynReference v = r;
    for (int i = 1; i < kDynRefPoints - 1; ++i) r[size_t(i)] = (v[size_t(i - 1)] + v[size_t(i)] + v[size_t(i + 1)]) / 3.0f;
    r[0] = (v[0] + v[1]) / 2.0f;
    r[kDynRefPoints - 1] = (v[kDynRefPoints - 1] + v[kDynRefPoints - 2]) / 2.0f;
}

DynFineTrace fineTrace(const DynReference& R) {
    DynFineTrace F{};
    // The first stretch, from R[0] to R[1], is a straight line over 17 fine points, F[16] being
    // R[1].
    for (int w = 0; w <= 16; ++w) F[size_t(w)] = R[0] + float(w) * (R[1] - R[0]) / 16.0f;
    constexpr int kLast = kDynRefPoints - 1;  // 50
    for (int L = 2; L <= kLast - 1; ++L) {
        // E and G are the slopes per fine step at R[L] and R[L + 1], central differences spread
        // over 16 fine steps.
        const float E = (R[size_t(L + 1)] - R[size_t(L - 1)]) / 16.0f;
        // The tangent at the window's last point would need a point beyond it: its one-sided slope.
        const float G = L + 2 <= kLast ? (R[size_t(L + 2)] - R[size_t(L)]) / 16.0f : (R[size_t(kLast)] - R[size_t(kLast - 1)]) / 8.0f;
        for (int t = 1; t <= 8; ++t) {
            const int u = 8 - t;
            const float u3 = float(u * u * u), t3 = float(t * t * t);
            // The line leaving R[L] along E weighs u³ and the line arriving at R[L + 1] along G
            // weighs t³, so t = 8 gives exactly R[L + 1]; at t = 4 it is the mean of R[L] + 4E and
            // R[L + 1] - 4G.
            F[size_t(8 * L + t)] = ((float(t) * E + R[size_t(L)]) * u3 + (R[size_t(L + 1)] - float(u) * G) * t3) / (u3 + t3);
        }
    }
    return F;
}

DynFineTrace runningMean3(const DynFineTrace& in) {
    // Every mean is taken from the unchanged input; the two ends are copied.
    DynFineTrace out = in;
    for (int k = 2; k < kDynFinePoints; ++k)
        out[size_t(k - 1)] = (in[size_t(k - 2)] + in[size_t(k - 1)] + in[size_t(k)]) / 3.0f;
    out[0] = in[0];
    out[kDynFinePoints - 1] = in[kDynFinePoints - 1];
    return out;
}

std::vector<int> probeOffsets(bool start100, const std::function<int(int)>& draw) {
    const int probes = start100 ? 5 : 6, spacing = start100 ? 12 : 10;
    std::vector<int> q;
    int previous = 0;
    for (int k = 1; k <= probes; ++k) {
        // Example with spacing 10: a draw of 3 for the first probe puts it at 7; an offset below 1
        // becomes 1.
        int offset = spacing * k - draw(spacing);
        if (offset < 1) offset = 1;
        // The last probe always reads the window's last point, so the whole window is
        // interpolated.
        if (k == probes) offset = kDynWindowMhz;
        // Above the previous probe, but never past the window's last point (a fifth probe that drew
        // 50 leaves the sixth at 50 too).
        if (offset <= previous) offset = std::min(previous + 1, kDynWindowMhz);
        q.push_back(offset);
        previous = offset;
    }
    return q;
}

void interpolateRatios(DynReference& ratio, int from, int to) {
    if (to <= from) return;
    // Only the points strictly between the two probes change. Example: 1 at 0 and 1.2 at 10 give
    // 1.1 at 5; a value whose magnitude falls below kMinRatio becomes kMinRatio, so it can be
    // divided by.
    const float a = ratio[size_t(from)], b = ratio[size_t(to)];
    for (int i = from + 1; i < to; ++i) {
        float r = a + (b - a) * float(i - from) / float(to - from);
        if (std::fabs(r) < kMinRatio) r = kMinRatio;
        ratio[size_t(i)] = r;
    }
}

int32_t dynamicGridUnit(float dbPerPixel) {
    // Example: 0.02 dB per pixel gives 2, 0.1 gives 10 and is capped at 3, 0.004 gives 0 and is
    // raised to 1.
    const long g = std::lround(std::nearbyint(double(dbPerPixel) / 0.01));
    return int32_t(std::clamp<long>(g, 1, 3));
}

std::optional<float> DynamicSpectrum::readCalibrated(int offset, int32_t polarization, const DynReadFn& read,
                                                     const DynReadOptions& opts) const {
    // No read function counts as a failed reading.
    const std::optional<double> raw = read ? read(freqKhzAt(offset), polarization) : std::nullopt;
    if (!raw) return std::nullopt;
    return calibratedLevel(*raw, opts.NoiseLevelDbm, opts.RfScale);
}

void DynamicSpectrum::takeReference(DynPolTrace& t, const DynReadFn& read, const DynReadOptions& opts) {
    // A point whose reading fails keeps its earlier reference level.
    for (int i = 0; i < kDynRefPoints; ++i)
        if (const std::optional<float> level = readCalibrated(i, t.Polarization, read, opts)) t.Ref[size_t(i)] = *level;
    if (opts.Tbs6983) smoothReference(t.Ref);
    DynFineTrace f = fineTrace(t.Ref);
    // A cosmetic jitter of -0.1 .. +0.09 dB keeps the first picture from looking drawn with a ruler.
    for (float& v : f) v += float(draw(20)) * 0.01f - 0.1f;
    t.Prev = f;
    t.Shown = runningMean3(t.Prev);
    // Prev, Shown and Fine end equal, so the first shift of the loop shows the reference picture
    // again.
    t.Prev = t.Shown;
    t.Fine = t.Shown;
    const auto [mn, mx] = std::minmax_element(t.Shown.begin(), t.Shown.end());
    t.MaxDbm = *mx;
    t.MinDbm = *mn;
    // Only the main polarization sets the C/N figure.
    if (&t == &main) DynCn = t.cn();
    t.Referenced = true;
}

// The mean therefore starts at the present C/N rather than at zero.
void DynamicSpectrum::resetHistory() { CnHistory.fill(DynCn); }

void DynamicSpectrum::startLoop() {
    cycles = 0;
    for (DynPolTrace* t : {&main, &other}) {
        t->RunMaxDbm = -100;
        t->RunMinDbm = 100;
        // Extremes start beyond any level so the first cycle replaces them; ratio 1 leaves a
        // point's reference unchanged.
        t->Ratio.fill(1.0f);
    }
}

void DynamicSpectrum::refreshPolarization(DynPolTrace& t, bool start100, const DynReadFn& read,
                                          const DynReadOptions& opts, const std::function<void()>& intermediateFrame) {
    // A failed reading keeps the previous ratio of its point.
    auto probe = [&](int offset) {
        if (const std::optional<float> level = readCalibrated(offset, t.Polarization, read, opts))
            t.Ratio[size_t(offset)] = float(double(t.Ref[size_t(offset)]) / nonZeroLevel(*level));
    };
    // Point 0 is read every cycle and starts the first interpolation.
    probe(0);
    int last = 0;
    const std::vector<int> offsets = probeOffsets(start100, [this](int n) { return draw(n); });
    for (size_t k = 0; k < offsets.size(); ++k) {
        const int q = offsets[k];
        probe(q);
        interpolateRatios(t.Ratio, last, q);
        last = q;
        // The frame after the third of the drawn probes, so the picture moves within a cycle.
        if (k == 2 && intermediateFrame) intermediateFrame();
    }
    if (opts.Tbs6983) smoothReference(t.Ref);
    // The extremes are those of the reference before this cycle's update.
    const auto [mn, mx] = std::minmax_element(t.Ref.begin(), t.Ref.end());
    t.MaxDbm = *mx;
    t.MinDbm = *mn;
    // The run extremes only widen over the loop.
    t.RunMaxDbm = std::max(t.RunMaxDbm, t.MaxDbm);
    t.RunMinDbm = std::min(t.RunMinDbm, t.MinDbm);
    if (&t == &main) DynCn = t.cn();
    // At a probed point this gives the new reading. Example: reference -50 and reading -40 give
    // ratio 1.25, so the reference becomes -40; points between are scaled by the interpolated
    // ratios.
    for (int i = 0; i < kDynRefPoints; ++i) t.Ref[size_t(i)] = t.Ref[size_t(i)] / t.Ratio[size_t(i)];
    t.Fine = runningMean3(fineTrace(t.Ref));
}

void DynamicSpectrum::shift() {
    for (DynPolTrace* t : {&main, &other}) {
        // Both polarizations move even when only the main one was refreshed; the picture shown
        // lags the fine trace by one cycle.
        t->Shown = t->Prev;
        t->Prev = t->Fine;
    }
    ++cycles;
}

float DynamicSpectrum::pushCn() {
    // Drops the oldest value by rotating the history left.
    std::rotate(CnHistory.begin(), CnHistory.begin() + 1, CnHistory.end());
    CnHistory.back() = DynCn;
    return cnMean();
}

float DynamicSpectrum::cnMean() const {
    // Divides by the full history length, the filled slots included.
    return std::accumulate(CnHistory.begin(), CnHistory.end(), 0.0f) / float(kDynCnHistory);
}

DynFineTrace DynamicSpectrum::intermediateTrace(const DynPolTrace& t) {
    DynFineTrace f{};
    // A quarter of the way from the shown picture towards the next one. Example: Shown -50 and
    // Prev -46 give -49.
    for (int k = 0; k < kDynFinePoints; ++k) f[size_t(k)] = 0.75f * t.Shown[size_t(k)] + 0.25f * t.Prev[size_t(k)];
    return f;
}
