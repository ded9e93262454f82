// Carrier candidates from a registered spectrum: the noise floor along the band, the regions that
// stand clear of it, their split into single carriers, and each carrier's centre and -3 dB width, so
// that a blind search can be aimed at every carrier once with a symbol-rate range that fits it.
// Levels are dBm, frequencies MHz (the registration's frame, oscillator error included).
#pragma once

#include <functional>
#include <vector>

// Level i of a registered curve lies at startMhz + i * stepMhz.
struct LevelCurve {
    double startMhz = 0;
    double stepMhz = 1;
    std::vector<float> levelsDbm;

    double mhzAt(double index) const { return startMhz + index * stepMhz; }
    double endMhz() const { return levelsDbm.empty() ? startMhz : mhzAt(double(levelsDbm.size() - 1)); }
};

struct NoiseFloor {
    std::vector<float> floorDbm;  // the floor under each level of the curve
    double scatterDb = 0.15;      // standard deviation of the readings on the floor
    // The floor at any frequency of the curve's span (linear between levels, held beyond the ends).
    double atMhz(const LevelCurve& curve, double mhz) const;
};

// The floor: a straight line (the LNB's and cable's tilt) on each side of the band switch
// (`bandSwitchMhz`, 0 or outside the curve: none), fitted to the lowest reading of every 8 MHz, so
// that carriers covering most of the band do not lift it; then centred on the readings near it.
NoiseFloor estimateNoiseFloor(const LevelCurve& curve, double bandSwitchMhz);

// How far (dB) a top must stand over the floor to count: six times the scatter of the readings, at
// least 1.5 dB (a carrier seen through the other probe 25 dB down rises less than that unless its
// own top is above 22 dB, and then the cross-polar check below removes it).
double candidateThresholdDb(double scatterDb);

struct CarrierCandidate {
    double centreMhz = 0;
    double widthMhz = 0;              // between the -3 dB edges of its own power (floor subtracted)
    double lowMhz = 0, highMhz = 0;   // the part of the curve it stands clear of the floor in
    double topDb = 0;                 // its top over the floor
    bool coarse = false;              // too narrow for the curve's step to tell one carrier from two
};

struct CandidateSearchOptions {
    // Candidates no wider than this on a curve of 0.5 MHz steps or coarser are marked `coarse`:
    // two carriers of a few MS/s side by side look like one there.
    double refineMaxWidthMhz = 10.0;
    // The other polarization as registered (same span and step) with its floor: a candidate whose
    // power is below `crossPolarRatio` of the power there is that carrier leaking through the LNB.
    const LevelCurve* crossCurve = nullptr;
    const NoiseFloor* crossFloor = nullptr;
    double crossPolarRatio = 0.03;  // 15 dB
};

// Every carrier standing clear of the floor, in frequency order. Regions holding several carriers are
// split at the dips between tops that rise at least 1 dB (or five times the scatter) above them.
std::vector<CarrierCandidate> findCarrierCandidates(const LevelCurve& curve, const NoiseFloor& floor,
                                                    const CandidateSearchOptions& options = {});

// A coarse candidate measured again: `readLevel(mhz)` reads a level (no value: the reading failed)
// at `fineStepMhz` over the candidate's span and a reading-width beyond, the floor is taken from the
// coarse estimate, and the candidates found there replace it. When the finer readings show nothing
// clear of the floor the candidate stays as it was (not coarse any more). The finer readings and
// their floor are handed back in `fineCurve` and `fineFloor` when given.
std::vector<CarrierCandidate> refineCandidate(const CarrierCandidate& coarse, const LevelCurve& curve,
                                              const NoiseFloor& floor, double fineStepMhz,
                                              const std::function<bool(double mhz, double& levelDbm)>& readLevel,
                                              int* readings = nullptr, LevelCurve* fineCurve = nullptr,
                                              NoiseFloor* fineFloor = nullptr);
