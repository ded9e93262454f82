// The dynamic spectrum: a live view of the 50 MHz around the current transponder. A reference of 51
// levels (one per MHz) is read once; each refresh cycle re-reads an anchor and a few random probe
// points, turns them into per-MHz ratios reference / latest reading (straight-line interpolated
// between the probes), updates the reference with them and draws a smooth fine trace of 8 points
// per MHz. This file holds the arithmetic; the transponders spectrum window draws what it computes.
//
// A handler drives it:
//
//     DynamicSpectrum dyn;
//     dyn.takeReference(read, opts);                       // Button34Click
//     dyn.startLoop();                                     // "Start" / "Start 100"
//     for (cycle ...) { pump messages; if (stop) break;
//         dyn.refreshPolarization(dyn.main, ...);          // anchor, probes, intermediate frame hook
//         if (bothPolarizations) dyn.refreshPolarization(dyn.other, ...);
//         dyn.shift(); draw dyn.main.Shown (and dyn.other.Shown); }
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

constexpr int kDynRefPoints = 51;    // 0..50 MHz of the window
constexpr int kDynFinePoints = 401;  // 8 points per MHz
constexpr int kDynCnHistory = 101;
constexpr int kDynWindowMhz = 50;

using DynReference = std::array<float, kDynRefPoints>;
using DynFineTrace = std::array<float, kDynFinePoints>;

// Where the window lies and which switch argument its readings use.
struct DynWindowPlace {
    int32_t StartMhz = 0;      // DynWindowStartMhz: RF frequency of the first point
    int32_t LofSwitchKhz = 0;  // TuneLofSwKhz for the readings
};
// Centred on the transponder (25 MHz each side), kept 2 MHz inside the lower band edge and 3 MHz
// inside the upper one; a window that reaches above the switch frequency is read wholly on LO2 (the
// switch argument 25 MHz below the switch frequency).
DynWindowPlace dynamicWindowPlace(int32_t transponderFreqKhz, int32_t bandMinMhz, int32_t bandMaxMhz,
                                  int32_t fswapMhz);

// A reading around the noise level scaled by the RF scale: noise + (raw - noise) * scale.
float calibratedLevel(double rawDbm, float noiseLevelDbm, float rfScale);
// A level of exactly 0 dBm would divide by zero in the ratio: it counts as 0.01.
double nonZeroLevel(double levelDbm);

// The three-point mean of the averaging tuners ("TBS-6983"), from the values before smoothing; the
// end points take the mean of themselves and their neighbour.
void smoothReference(DynReference& ref);

// Fine trace of a reference: a straight ramp over the first 2 MHz, then every 1 MHz segment blends
// the tangent leaving its left point with the tangent arriving at its right point, weighted by the
// cubes of the distances.
DynFineTrace fineTrace(const DynReference& ref);
// Running mean of three: out[k - 1] = mean(in[k - 2], in[k - 1], in[k]) for k = 2..400; the ends are
// kept.
DynFineTrace runningMean3(const DynFineTrace& in);

// Probe offsets of one cycle: "Start" 6 probes at about every 10 MHz, "Start 100" 5 probes at about
// every 12 MHz; every offset above the previous one, at least 1, the last at 50. `draw(n)` gives a
// random integer 0..n - 1.
std::vector<int> probeOffsets(bool start100, const std::function<int(int)>& draw);

// Straight-line ratios between two probed offsets `from` < `to` (both already set); an interpolated
// ratio smaller than 0.0001 in magnitude becomes 0.0001.
void interpolateRatios(DynReference& ratio, int from, int to);
constexpr float kMinRatio = 0.0001f;

// Grid unit of the transponders window's level axis (dB): round(dB per pixel / 0.01), 1..3.
int32_t dynamicGridUnit(float dbPerPixel);

// The traces of one polarization.
struct DynPolTrace {
    int32_t Polarization = 0;
    DynReference Ref{};      // reference: the latest level per MHz
    DynReference Ratio{};    // reference / latest reading per MHz
    DynFineTrace Fine{}, Prev{}, Shown{};
    float MaxDbm = 0, MinDbm = 0;        // extremes of the latest cycle
    float RunMaxDbm = -100, RunMinDbm = 100;  // extremes over the whole run
    bool Referenced = false;  // a reference of the current window has been read
    float cn() const { return MaxDbm - MinDbm; }
};

// One reading: raw level in dBm, or nothing when the library call failed.
using DynReadFn = std::function<std::optional<double>(int32_t freqKhz, int32_t polarization)>;

struct DynReadOptions {
    float NoiseLevelDbm = -50.0f;
    float RfScale = 1.0f;
    bool Tbs6983 = false;    // main window "TBS-6983": smooth the reference
};

class DynamicSpectrum {
public:
    explicit DynamicSpectrum(uint32_t seed = 1) : rng_(seed) {}

    DynWindowPlace place;
    DynPolTrace main, other;   // PaintPol and DynOtherPol
    bool bothPolarizations = false;  // "V+H"
    float DynCn = 0;
    std::array<float, kDynCnHistory> CnHistory{};
    int32_t cycles = 0;        // cycles of the last or running loop

    // The 51 reference readings of a polarization (a failed reading keeps the previous level), the
    // "TBS-6983" smoothing and the first fine trace with its cosmetic jitter; the extremes and DynCn.
    void takeReference(DynPolTrace& t, const DynReadFn& read, const DynReadOptions& opts);
    // Fills the C/N history with the current figure (start of a view).
    void resetHistory();
    // Start of a refresh loop: ratios 1, run extremes reset.
    void startLoop();
    // Anchor, probes (the intermediate-frame hook after the third), smoothing, extremes, reference
    // update and fine trace of one polarization. For the main polarization DynCn follows.
    void refreshPolarization(DynPolTrace& t, bool start100, const DynReadFn& read, const DynReadOptions& opts,
                             const std::function<void()>& intermediateFrame);
    // End of a cycle: Shown := Prev, Prev := Fine (both polarizations).
    void shift();
    // The C/N figure joins the history; returns the mean of the history.
    float pushCn();
    float cnMean() const;
    // The trace of the intermediate frame: 0.75 Shown + 0.25 Prev.
    static DynFineTrace intermediateTrace(const DynPolTrace& t);

    int32_t freqKhzAt(int offsetMhz) const { return (place.StartMhz + offsetMhz) * 1000; }

private:
    std::optional<float> readCalibrated(int offset, int32_t polarization, const DynReadFn& read,
                                        const DynReadOptions& opts) const;
    int draw(int n) { return int(rng_() % uint32_t(n)); }
    std::minstd_rand rng_;
};
