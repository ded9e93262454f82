// Hold traces of the spectrum window, per polarization: the maximum and the minimum of every sweep
// since "Clear hold", and the average of the last N sweeps. A sweep is a registered stretch of the
// band (the live sweep's visible span, or a whole registration), one level per MHz point; points a
// sweep did not cover keep what they held. The average is taken over power (mW), not over dB: the
// mean of a noise floor's dB values lies 2.5 dB below its mean power.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

enum class HoldKind { Max, Min, Avg };

class HoldTraces {
public:
    // points: the number of MHz points of a polarization (index 0 = the band's first MHz).
    explicit HoldTraces(int points = 2501, int averageCount = 8);

    // A sweep of one polarization: levels (dBm) of the points firstIndex, firstIndex + 1, ...
    void addSweep(int polarization, int firstIndex, std::span<const float> levelsDbm);
    void clear();
    // Sweeps the average is taken over (at least 1); the last ones are kept.
    void setAverageCount(int n);
    int averageCount() const { return averageCount_; }
    // Sweeps added to a polarization since the last clear.
    int sweeps(int polarization) const { return sweeps_[polarization & 1]; }

    // The held level of a point, nothing where no sweep has been.
    std::optional<float> level(HoldKind kind, int polarization, int index) const;
    int points() const { return points_; }

private:
    struct Sweep {
        int first = 0;
        std::vector<float> mw;  // power per point
    };
    struct Pol {
        std::vector<float> max, min;  // NaN where never swept
        std::deque<Sweep> recent;     // the last averageCount sweeps
    };
    int points_;
    int averageCount_;
    Pol pol_[2];
    int sweeps_[2] = {0, 0};
};
