#include "blindscan/GuidedScan.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
// The library's lowest symbol rate argument, S/s.
constexpr int32_t kLowestRateSps = 100000;
// Width (MHz) a level reading integrates: a carrier's readings spread this much beyond its band.
constexpr double kReadingWidthMhz = 1.0;
// A part of a region left unexplained by the carrier locked in it becomes a candidate when at least
// this wide (MHz) beyond that carrier's occupied band and the reading width.
constexpr double kLeftoverMinMhz = 1.0;
// Time of one candidate (ms) before the first has been measured: a search that locks.
constexpr int64_t kFirstGuessMsPerCandidate = 450;

// A carrier locked in this run on the polarization being scanned.
struct Locked {
    double mhz = 0;
    double occupiedMhz = 0;
};

bool explainedBy(double mhz, const std::vector<Locked>& locked) {
    for (const Locked& l : locked)
        if (std::abs(mhz - l.mhz) < l.occupiedMhz / 2) return true;
    return false;
}

// Whether two curves share their frequencies, so one can be checked against the other.
bool sameGrid(const LevelCurve& a, const LevelCurve& b) {
    return a.levelsDbm.size() == b.levelsDbm.size() && std::abs(a.startMhz - b.startMhz) < 1e-6 &&
           std::abs(a.stepMhz - b.stepMhz) < 1e-9;
}

// The part of a curve between two frequencies, with its floor.
void slice(const LevelCurve& curve, const NoiseFloor& floor, double fromMhz, double toMhz, LevelCurve& part,
           NoiseFloor& partFloor) {
    part = LevelCurve{};
    part.stepMhz = curve.stepMhz;
    partFloor = NoiseFloor{};
    partFloor.scatterDb = floor.scatterDb;
    const int first = std::max(0, int(std::ceil((fromMhz - curve.startMhz) / curve.stepMhz - 1e-9)));
    const int last = std::min(int(curve.levelsDbm.size()) - 1, int(std::floor((toMhz - curve.startMhz) / curve.stepMhz + 1e-9)));
    part.startMhz = curve.mhzAt(first);
    for (int i = first; i <= last; ++i) {
        part.levelsDbm.push_back(curve.levelsDbm[size_t(i)]);
        partFloor.floorDbm.push_back(floor.floorDbm[size_t(i)]);
    }
}

class PolarizationRun {
public:
    PolarizationRun(int pol, const GuidedScanPlan& plan, GuidedScanHost& host, TunerDevice& tuner, Clock& clock,
                    SignalInfoRec& record, ScanRunState& run, FoundCarrierTable& table, GuidedPolarizationStats& stats)
        : pol_(pol), plan_(plan), host_(host), tuner_(tuner), clock_(clock), record_(record), run_(run), table_(table),
          stats_(stats) {}

    SweepEnd run(int polarizationsLeft) {
        startMs_ = clock_.nowMs();
        polarizationsLeft_ = polarizationsLeft;
        curve_ = host_.registeredCurve(pol_);
        if (curve_.levelsDbm.empty()) return SweepEnd::Finished;
        floor_ = estimateNoiseFloor(curve_, plan_.bandSwitchMhz);
        CandidateSearchOptions options;
        const LevelCurve cross = host_.registeredCurve(1 - pol_);
        NoiseFloor crossFloor;
        if (sameGrid(cross, curve_)) {
            crossFloor = estimateNoiseFloor(cross, plan_.bandSwitchMhz);
            options.crossCurve = &cross;
            options.crossFloor = &crossFloor;
        }
        const std::vector<CarrierCandidate> found = findCarrierCandidates(curve_, floor_, options);
        for (size_t k = 0; k < found.size();) {
            if (!found[k].coarse) {
                queue_.push_back(found[k++]);
                continue;
            }
            // Coarse neighbours of one region are read again together.
            CarrierCandidate span = found[k++];
            while (k < found.size() && found[k].coarse && found[k].lowMhz <= span.highMhz + 1e-9) span.highMhz = found[k++].highMhz;
            for (const CarrierCandidate& f : refine(span)) queue_.push_back(f);
            if (stopped_) return SweepEnd::Stopped;
        }
        stats_.candidates = int(queue_.size());

        for (size_t next = 0; next < queue_.size(); ++next) {
            host_.pumpMessages();
            if (const std::optional<int32_t> jump = takeJumpRequest(host_.jumpRequestKhz())) jumpMhz_ = *jump / 10.0;
            if (host_.stopRequested()) return SweepEnd::Stopped;
            const CarrierCandidate c = queue_[next];
            if (c.centreMhz < jumpMhz_ || explainedBy(c.centreMhz, locked_)) continue;
            host_.onGuidedProgress(pol_, int(next), int(queue_.size()), leftMs(next));
            const SweepEnd end = searchCandidate(c);
            if (end != SweepEnd::Finished) return end;
        }
        return SweepEnd::Finished;
    }

private:
    enum class Outcome { Failed, TableFull, Stopped, None, Known, New };

    std::vector<CarrierCandidate> refine(const CarrierCandidate& c) {
        const PositionContext ctx = host_.readContext(pol_);
        auto read = [&](double mhz, double& level) {
            if (stopped_) return false;
            host_.pumpMessages();
            if (host_.stopRequested()) {
                stopped_ = true;
                return false;
            }
            return tuner_.RFScan(int32_t(std::lround(mhz * 1000)), pol_, ctx.lofs.lof1Khz, ctx.lofs.lof2Khz,
                                 ctx.lofs.lofSwKhz, &level) != 0;
        };
        FineSpan span;
        std::vector<CarrierCandidate> found =
            refineCandidate(c, curve_, floor_, plan_.fineStepMhz, read, &stats_.readings, &span.curve, &span.floor);
        fine_.push_back(std::move(span));
        return found;
    }

    int64_t leftMs(size_t done) const {
        const int64_t spent = clock_.nowMs() - startMs_;
        const int64_t perCandidate = done > 0 ? spent / int64_t(done) : kFirstGuessMsPerCandidate;
        const int64_t rest = int64_t(queue_.size() - done) * perCandidate;
        // The polarization still to come is taken to hold as many candidates as this one.
        return rest + int64_t(polarizationsLeft_) * int64_t(queue_.size()) * perCandidate;
    }

    Outcome search(double mhz, const CandidateSearchArgs& args) {
        const int32_t pos = int32_t(std::lround(mhz * 10));
        host_.onSearch(pos);
        if (host_.stopRequested()) return Outcome::Stopped;
        PositionContext ctx = host_.readContext(pol_);
        ctx.paintPol = pol_;
        ++stats_.searches;
        if (!librarySearch(int32_t(std::lround(mhz * 1000)), args.bandKhz, args.minRateSps, ctx, tuner_, record_))
            return Outcome::Failed;
        fillMissingSnr(tuner_, record_);
        if (record_.Locked == 0) return Outcome::None;
        const double lockedMhz = record_.FreqKhz / 1000.0;
        if (explainedBy(lockedMhz, locked_)) return Outcome::Known;
        if (table_.isFull()) return Outcome::TableFull;
        const NewCarrier carrier = recordNewCarrier(record_, ctx, tuner_, run_, table_);
        locked_.push_back({lockedMhz, carrier.occupiedKhz / 1000.0});
        ++stats_.found;
        host_.onNewCarrier(carrier, carrier.record.FreqKhz / 100);
        return Outcome::New;
    }

    SweepEnd searchCandidate(const CarrierCandidate& c) {
        Outcome out = search(c.centreMhz, firstSearchArgs(c.widthMhz));
        // Nothing locked: once more over a wider band down to the lowest rate. A lock on a carrier
        // found before means the candidate was part of it.
        if (out == Outcome::None) out = search(c.centreMhz, retrySearchArgs(c.widthMhz));
        switch (out) {
        case Outcome::Failed: return SweepEnd::LibraryFailed;
        case Outcome::TableFull: return SweepEnd::TableFull;
        case Outcome::Stopped: return SweepEnd::Stopped;
        case Outcome::None:
            ++stats_.unlocked;
            host_.onUnlockedCandidate(pol_, c);
            return SweepEnd::Finished;
        case Outcome::Known: return SweepEnd::Finished;
        case Outcome::New: break;
        }
        addLeftovers(c, locked_.back());
        return SweepEnd::Finished;
    }

    // What of the candidate's region lies beyond the locked carrier's occupied band (and the width
    // of a reading) is searched again for carriers: a neighbour the split did not separate. They
    // are searched after the candidates already queued.
    void addLeftovers(const CarrierCandidate& c, const Locked& l) {
        // The finest readings of the candidate: those of its refinement when it had one.
        const LevelCurve* curve = &curve_;
        const NoiseFloor* floor = &floor_;
        for (const FineSpan& f : fine_)
            if (!f.curve.levelsDbm.empty() && c.centreMhz >= f.curve.startMhz && c.centreMhz <= f.curve.endMhz()) {
                curve = &f.curve;
                floor = &f.floor;
            }
        const double reach = l.occupiedMhz / 2 + kReadingWidthMhz / 2 + curve->stepMhz / 2;
        const std::pair<double, double> sides[2] = {{c.lowMhz, l.mhz - reach}, {l.mhz + reach, c.highMhz}};
        for (const auto& [from, to] : sides) {
            if (to - from < kLeftoverMinMhz) continue;
            LevelCurve part;
            NoiseFloor partFloor;
            slice(*curve, *floor, from, to, part, partFloor);
            CandidateSearchOptions options;
            options.refineMaxWidthMhz = 0;
            for (const CarrierCandidate& extra : findCarrierCandidates(part, partFloor, options)) {
                if (explainedBy(extra.centreMhz, locked_)) continue;
                queue_.push_back(extra);
                ++stats_.candidates;
            }
        }
    }

    const int pol_;
    const GuidedScanPlan& plan_;
    GuidedScanHost& host_;
    TunerDevice& tuner_;
    Clock& clock_;
    SignalInfoRec& record_;
    ScanRunState& run_;
    FoundCarrierTable& table_;
    GuidedPolarizationStats& stats_;
    LevelCurve curve_;
    NoiseFloor floor_;
    std::vector<CarrierCandidate> queue_;
    std::vector<Locked> locked_;
    struct FineSpan {
        LevelCurve curve;
        NoiseFloor floor;
    };
    std::vector<FineSpan> fine_;  // the finer readings of the coarse candidates
    int64_t startMs_ = 0;
    int polarizationsLeft_ = 0;
    double jumpMhz_ = 0;
    bool stopped_ = false;
};
}  // namespace

CandidateSearchArgs firstSearchArgs(double widthMhz) {
    CandidateSearchArgs a;
    a.bandKhz = int32_t(std::lround(std::clamp(widthMhz * 0.5, 0.5, 10.0) * 1000));
    const double minRateSps = std::max(0.0, (widthMhz - kReadingWidthMhz) * 0.5) * 1e6;
    a.minRateSps = std::max(kLowestRateSps, int32_t(std::floor(minRateSps / 100000.0)) * 100000);
    return a;
}

CandidateSearchArgs retrySearchArgs(double widthMhz) {
    CandidateSearchArgs a;
    a.bandKhz = int32_t(std::lround(std::clamp(widthMhz * 2 + 2.0, 2.0, 40.0) * 1000));
    a.minRateSps = kLowestRateSps;
    return a;
}

GuidedScanSummary runGuidedScan(const GuidedScanPlan& plan, GuidedScanHost& host, TunerDevice& tuner, Clock& clock,
                                SignalInfoRec& record, FoundCarrierTable& table) {
    GuidedScanSummary summary;
    ScanRunState run;
    for (int pol : {0, 1}) {
        if (pol == 0 ? !plan.scanH : !plan.scanV) continue;
        host.onSweepStart(pol);
        GuidedPolarizationStats& stats = summary.stats[pol];
        stats.scanned = true;
        const int64_t start = clock.nowMs();
        PolarizationRun one(pol, plan, host, tuner, clock, record, run, table, stats);
        summary.end = one.run(pol == 0 && plan.scanV ? 1 : 0);
        stats.durationMs = clock.nowMs() - start;
        if (summary.end == SweepEnd::Stopped || summary.end == SweepEnd::TableFull) break;
    }
    summary.found = run.foundThisRun;
    return summary;
}

QString guidedProgressText(int paintPol, int done, int total, int64_t leftMs) {
    return QStringLiteral(" Searching the spectrum's carriers  %1:  %2 / %3,  about %4 s left ")
        .arg(paintPol == 1 ? QStringLiteral("V/R (13V)") : QStringLiteral("H/L (18V)"))
        .arg(done + 1)
        .arg(total)
        .arg((leftMs + 999) / 1000);
}
