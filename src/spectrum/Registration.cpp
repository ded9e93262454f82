#include "spectrum/Registration.h"
#include "config/StartupText.h"

#include "config/FrequencyPlan.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "common/PlaceText.h"

namespace {

// Constants of the 3 and 6 MHz reconstruction, as the weights are written (rounded to 3 digits).
struct StepConstants {
    int32_t step;
    float J, K;                 // sharpening: ((J * x) - left - right) * K
    float slopeFactor;          // 1 / slope span: 11 MHz for the 6 MHz step, 6 MHz for the 3 MHz step
    int32_t slopeRightShift;    // the 6 MHz slopes end one MHz below the 3 MHz ones (span 2s - 1)
    float linLow[5], linHigh[5];  // linear values: Nn * linLow[k-1] + R * linHigh[k-1]
    float closing[5];           // share of the closing error taken off est_j
};

constexpr StepConstants kStep6{6, 12.0f, 0.1f, 0.09091f, -1,
                               {0.833f, 0.667f, 0.5f, 0.333f, 0.167f},
                               {0.167f, 0.333f, 0.5f, 0.667f, 0.833f},
                               {0.167f, 0.333f, 0.5f, 0.667f, 0.833f}};
constexpr StepConstants kStep3{3, 8.0f, 1.0f / 6.0f, 0.16667f, 0,
                               {0.667f, 0.333f, 0, 0, 0},
                               {0.333f, 0.667f, 0, 0, 0},
                               {0.333f, 0.667f, 0, 0, 0}};

int32_t stepOfMode(int32_t mode) {
    switch (mode) {
    case kMode1Mhz: return 1;
    case kMode3Mhz: return 3;
    // The guide of the HR walk is read every MHz: a carrier narrower than a 6 MHz step (a 1.2 MS/s
    // carrier occupies 1.6 MHz) lies between two 6 MHz readings, never reaches the analysis threshold
    // on the guide, and its columns would never be searched.
    case kModeDf: return 1;
    default: return 6;
    }
}

}  // namespace

Registration::Registration(SpectrumArrays& arrays, const Clock& clock) : a_(arrays), clock_(clock) {}

float* Registration::half(SpecArray& a, int32_t L) const {
    if (L < 0 || L > kPolHalfPoints) return nullptr;
    return &a[size_t(a_.PolOffset + L)];
}

float* Registration::last(int32_t L) {
    if (L < 0 || L >= kSpecSize) return nullptr;
    return &a_.SpecLast[size_t(L)];
}

float Registration::work(int32_t L) const {
    if (L < 0 || L > kPolHalfPoints) return p_.NoiseLevelDbm;
    return a_.SpecWork[size_t(a_.PolOffset + L)];
}

QString Registration::start(const RegistrationParams& params) {
    p_ = params;
    step_ = stepOfMode(p_.Mode);
    first_ = p_.Plan.RegStartOffsetMhz;
    last_ = p_.Plan.RegStopOffsetMhz;
    const float noise = p_.NoiseLevelDbm;

    a_.SpecBaseMhz = p_.Plan.BandMinMhz;
    a_.PaintPol = p_.Polarization;
    a_.PolOffset = polOffsetOf(p_.Polarization);
    if (!p_.Add) {
        a_.CleanBeforePaint = -1;
        for (int32_t i = 0; i <= kPolHalfPoints; ++i) {
            *half(a_.SpecView, i) = noise;
            *half(a_.SpecWork, i) = noise;
        }
    } else {
        a_.CleanBeforePaint = 0;
    }
    const int32_t n = std::clamp(p_.ReadingsPerPoint, 1, 30);
    p_.ReadingsPerPoint = n;
    invN_ = 1.0f / float(n);
    a_.PaintStartMhz = p_.Plan.RegStartMhz;
    a_.PaintStopMhz = p_.Plan.RegStopMhz;
    startMs_ = clock_.nowMs();

    QString stepText = p_.Polarization == 1 ? QStringLiteral(" MHz  V/R  step ") : QStringLiteral(" MHz  H/L  step ");
    if (p_.Mode == kModeDf)
        stepText += shortestDecimalText(double(p_.MhzPerPixel)).left(5);
    else
        stepText += QString::number(step_);
    const QString status = QStringLiteral(" Registration of the spectrum in band ") + p_.RegStartText +
                           QStringLiteral(" - ") + p_.RegStopText + stepText + QStringLiteral(" MHz");

    // Index 0 of the registered polarization only: the other polarization's half stays untouched.
    *half(a_.SpecPol, 0) = noise;
    *half(a_.SpecAlt, 0) = noise;
    a_.SpecLast[0] = noise;
    for (int32_t i = first_ - 5; i <= last_ + 5; ++i) {
        if (float* v = last(i)) *v = noise;
        if (float* v = half(a_.SpecPol, i)) *v = noise;
        if (float* v = half(a_.SpecWork, i)) *v = noise;
    }
    std::fill(std::begin(w_), std::end(w_), noise);

    a_.GainSlope = 0.0f;
    a_.GainFactor = 1.0f;
    pgcStatus_.clear();
    stopped_ = completed_ = false;
    started_ = true;
    lastIndex_ = first_;
    progress_ = RegistrationProgress{};
    plan();
    item_ = 0;
    reading_ = 0;
    sum_ = 0;
    enterItem();
    return status;
}

void Registration::plan() {
    plan_.clear();
    const int32_t n = p_.ReadingsPerPoint;
    const int32_t perPoint = p_.Averaging ? n : 1;
    if (p_.Pgc) {
        plan_.push_back({Kind::PgcLow, first_, n});
        plan_.push_back({Kind::PgcHigh, first_, n});
    }
    // Indices outside the polarization's half have nowhere to go: they are not read at all.
    auto edge = [&](int32_t from, int32_t to) {
        for (int32_t L = from; L <= to; ++L)
            if (L >= 0 && L <= kPolHalfPoints) plan_.push_back({Kind::Edge, L, 1});
    };
    if (step_ == 1) {
        for (int32_t L = first_; L <= last_; ++L) plan_.push_back({Kind::Point1, L, perPoint});
        return;
    }
    const int32_t s = step_;
    if (s == 6) {
        edge(first_ - 1, first_ + 8);
        edge(last_ - 10, last_);
    } else {
        edge(first_ - 1, first_ + 5);
        edge(last_ - 7, last_);
    }
    edge(first_ + 2 * s, first_ + 2 * s);
    for (int32_t L = first_ + 3 * s; L <= last_; L += s) plan_.push_back({Kind::Main, L, perPoint});
}

ReadingRequest Registration::request(const PlanItem& item) const {
    ReadingRequest r;
    r.Polarization = p_.Polarization;
    const LofArgs lofs = p_.Plan.realLofs();
    r.Lof1Khz = lofs.lof1Khz;
    r.Lof2Khz = lofs.lof2Khz;
    r.LofSwitchKhz = lofs.lofSwKhz;
    r.Index = item.index;
    r.FreqKhz = (a_.SpecBaseMhz + item.index) * 1000;
    switch (item.kind) {
    case Kind::PgcLow:   // switch argument above the frequency: the library must use LO1
        r.FreqKhz = p_.Plan.FswapMhz * 1000;
        r.LofSwitchKhz = p_.Plan.FswapMhz * 1000 + 1000;
        break;
    case Kind::PgcHigh:  // below: LO2
        r.FreqKhz = p_.Plan.FswapMhz * 1000;
        r.LofSwitchKhz = p_.Plan.FswapMhz * 1000 - 1000;
        break;
    case Kind::Point1:
        r.FollowsTuning = true;
        r.PointStart = reading_ == 0;
        break;
    case Kind::Main:
        r.PointStart = reading_ == 0;
        break;
    case Kind::Edge:
        break;
    }
    return r;
}

std::optional<ReadingRequest> Registration::nextReading() {
    if (!started_ || stopped_ || item_ >= plan_.size()) return std::nullopt;
    return request(plan_[item_]);
}

void Registration::accept(bool ok, double levelDbm) {
    if (!started_ || stopped_ || item_ >= plan_.size()) return;
    const PlanItem& item = plan_[item_];
    sum_ += ok ? levelDbm : double(p_.NoiseLevelDbm);  // a failed reading counts as the noise level
    if (++reading_ < item.readings) return;
    finishItem(item, ok, levelDbm);
    reading_ = 0;
    sum_ = 0;
    ++item_;
    if (item_ >= plan_.size()) {
        completed_ = true;
        if (step_ != 1) copyRebuilt();
        return;
    }
    enterItem();
}

void Registration::enterItem() {
    if (item_ >= plan_.size()) {
        completed_ = true;  // an empty plan (cannot happen with a range of 2 MHz or more)
        return;
    }
    const PlanItem& item = plan_[item_];
    if (item.kind == Kind::Point1 || item.kind == Kind::Main) updateProgress(item.index);
}

void Registration::updateProgress(int32_t L) {
    const int32_t every = step_ == 1 ? 10 : 60;
    if (L % every != 0) return;
    const int32_t span = std::max(1, last_ - first_);
    if (step_ == 1)
        progress_.ShapeWidth = roundHalfEven(418.0 / span * (L - first_));
    else
        progress_.ShapeWidth = std::min(421, progress_.ShapeWidth + 25260 / span);
    const int64_t t = clock_.nowMs() - startMs_;
    progress_.TimeLabel = t < 2001 ? QStringLiteral(" ") : progressTimeText(t, L - first_, last_ - L);
}

QString progressTimeText(int64_t elapsedMs, int32_t done, int32_t left) {
    // Nothing done yet: no rate to extrapolate from, only the elapsed part.
    if (done <= 0) return QStringLiteral("   ") + QString::number(elapsedMs / 1000) + QStringLiteral("  seconds have passed ");
    const int32_t leftS = roundHalfEven(double(elapsedMs) / done * left / 1000.0);
    return QStringLiteral("   ") + QString::number(elapsedMs / 1000) + QStringLiteral("  seconds have passed,  ") +
           QString::number(leftS) + QStringLiteral("  left ");
}

void Registration::finishItem(const PlanItem& item, bool lastOk, double lastLevel) {
    const float noise = p_.NoiseLevelDbm;
    const float mean = float(sum_) * invN_;
    switch (item.kind) {
    case Kind::PgcLow:
        rf1_ = mean;
        break;
    case Kind::PgcHigh: {
        const float rf2 = mean;
        const int32_t spanMhz = p_.Plan.FswapMhz - p_.Plan.RegStartMhz;
        // A switch frequency at the range start, or a zero level, gives no slope (not a division by zero).
        a_.GainSlope = (spanMhz != 0 && rf1_ != 0.0f) ? (rf2 / rf1_ - 1.0f) / float(spanMhz) : 0.0f;
        a_.GainFactor = float(first_ - 1) * a_.GainSlope + 1.0f;
        pgcStatus_ = QStringLiteral("RF1=") + shortestDecimalText(roundHalfEven(double(rf1_) * 10) / 10.0) +
                     QStringLiteral("   RF2=") + shortestDecimalText(roundHalfEven(double(rf2) * 10) / 10.0) +
                     QStringLiteral("   dW=") +
                     shortestDecimalText(std::nearbyint(double(a_.GainSlope) * 1e7) / 1e7);
        break;
    }
    case Kind::Point1:
        point1Mhz(item.index, lastOk, lastLevel);
        lastIndex_ = item.index;
        break;
    case Kind::Edge:
        if (lastOk) storeWork(item.index, float(lastLevel));
        break;
    case Kind::Main: {
        const float value = p_.Averaging ? mean : (lastOk ? float(lastLevel) : noise);
        storeWork(item.index, value);
        rebuildSegment(item.index);
        lastIndex_ = item.index;
        break;
    }
    }
}

void Registration::point1Mhz(int32_t L, bool ok, double level) {
    const float noise = p_.NoiseLevelDbm;
    if (p_.Pgc) {
        if (a_.SpecBaseMhz + L == p_.Plan.FswapMhz)
            a_.GainFactor = 1.0f;
        else
            a_.GainFactor += a_.GainSlope;
    }
    auto put = [&](int32_t i, float v) {
        if (float* s = last(i)) *s = v;
        if (float* s = half(a_.SpecPol, i)) *s = v;
    };
    // The HR guide is calibrated against the standard point by point ("Calibr"), as the 6 MHz curve is.
    const auto calibrated = [&](float v) {
        if (p_.Calibr && p_.Mode == kModeDf && L >= 0 && L <= kPolHalfPoints)
            return v - a_.SpecStd[size_t(a_.PolOffset + L)] + noise;
        return v;
    };
    if (p_.Averaging) {
        const float value = calibrated(float(sum_) * invN_ * a_.GainFactor);
        w_[0] = w_[1];
        w_[1] = w_[2];
        w_[2] = w_[3];
        w_[3] = w_[4];
        w_[4] = value;
        float& w2 = w_[2];
        float& w3 = w_[3];
        float& w4 = w_[4];
        // A one-point bump or dip of less than 4 dB is flattened to 0.2 dB.
        if (w3 > w4 && w3 > w2 && w2 + w4 > 2 * w3 - 8)
            w3 = (w2 + w4) * 0.5f + 0.2f;
        if (w3 < w4 && w3 < w2 && w2 + w4 < 2 * w3 + 8)
            w3 = (w2 + w4) * 0.5f - 0.2f;
        const float m = (w_[0] + w_[1] + w_[2] + w_[3] + w_[4]) * 0.2f;
        put(L - 2, m);
        put(L - 1, w3);
        put(L, w4);
    } else {
        // The PGC factor applies to a measured level as well as to the fallback, as in the averaging mode.
        put(L, calibrated((ok ? float(level) : noise) * a_.GainFactor));
    }
}

void Registration::storeWork(int32_t L, float value) {
    if (float* w = half(a_.SpecWork, L)) *w = value;
}

void Registration::rebuildSegment(int32_t L) {
    const StepConstants& c = step_ == 6 ? kStep6 : kStep3;
    const int32_t s = c.step;
    // Every value is read before any point of this step is written.
    const float M = work(L - 2 * s), Nn = work(L - s), R = work(L);
    float lin[7];  // lin[k]: the value k MHz above L - s, k = 0..s (lin[0] = Nn, lin[s] = R)
    lin[0] = Nn;
    for (int32_t k = 1; k < s; ++k) lin[k] = Nn * c.linLow[k - 1] + R * c.linHigh[k - 1];
    lin[s] = R;
    float older[7];  // older[j] = X[L - 3s + j], j = 0..s-1 (the rebuilt points of the previous step)
    for (int32_t j = 0; j < s; ++j) older[j] = work(L - 3 * s + j);

    // Slope integration over the old segment; est[j] is the point L - 2s + j.
    float est[6];
    est[0] = M;
    for (int32_t j = 1; j < s; ++j)
        est[j] = est[j - 1] + (lin[j + c.slopeRightShift] - older[j]) * c.slopeFactor;
    const float closingError = est[s - 1] + (lin[s + c.slopeRightShift] - M) * c.slopeFactor - Nn;
    for (int32_t j = 1; j < s; ++j) est[j] -= closingError * c.closing[j - 1];

    // Sharpening: each point becomes (J * x - left - right) * K.
    for (int32_t j = 0; j < s; ++j) {
        const float v = (est[j] * c.J - older[j] - lin[j]) * c.K;
        if (float* w = half(a_.SpecWork, L - 2 * s + j)) *w = v;
    }
}

void Registration::copyRebuilt() {
    const int32_t shift = step_ == 6 ? 1 : 0;  // the 6 MHz curve is stored one MHz higher
    float lastCopied = p_.NoiseLevelDbm;
    bool copied = false;
    // "Calibr" (6 MHz only) subtracts the standard from the stored curve, index for index, as the painter
    // does: the standard is itself a stored curve, so an unchanged sky comes out flat at the noise level.
    // (Subtracting it from the raw readings before the rebuild would leave the rebuild's sharpening of
    // the standard at every carrier edge.)
    const bool calibrate = p_.Calibr && step_ == 6;
    for (int32_t i = first_ - 1; i <= last_; ++i) {
        if (i < 0 || i > kPolHalfPoints) continue;
        float x = work(i);
        if (calibrate)
            x = x - a_.SpecStd[size_t(a_.PolOffset + std::min(i + shift, kPolHalfPoints))] + p_.NoiseLevelDbm;
        if (float* v = last(i + shift)) *v = x;
        if (float* v = half(a_.SpecPol, i + shift)) *v = x;
        if (float* v = half(a_.SpecView, i + shift)) *v = x;
        lastCopied = x;
        copied = true;
    }
    if (copied)
        if (float* v = half(a_.SpecPol, last_ + 1)) *v = lastCopied;
    if (float* v = half(a_.SpecView, first_ - 1)) *v = a_.SpecLast[size_t(std::max(first_, 0))];
    if (float* v = half(a_.SpecView, last_ + 1)) *v = a_.SpecLast[size_t(std::clamp(last_ + shift, 0, kSpecSize - 1))];
}

RegistrationResult Registration::finish() {
    RegistrationResult r;
    r.Stopped = !completed_;
    const int32_t lEnd = completed_ ? last_ : lastIndex_;
    r.LastIndex = lEnd;
    // A complete run, or a stopped 1 MHz run that kept some points, leaves a measured curve.
    if (completed_ || (step_ == 1 && lastIndex_ > first_)) a_.CurveMeasured[p_.Polarization != 0 ? 1 : 0] = true;

    if (p_.Averaging && step_ == 1) {
        auto put = [&](int32_t i, float v) {
            if (float* s = last(i)) *s = v;
            if (float* s = half(a_.SpecPol, i)) *s = v;
        };
        put(lEnd - 1, w_[3]);
        put(lEnd, w_[4]);
        put(lEnd + 1, w_[4]);
        put(lEnd + 2, w_[4]);
        put(last_ + 1, w_[4]);
    }
    SpecArray& sl = a_.SpecLast;
    sl[0] = sl[1] + (sl[1] - sl[2]) * 0.5f;
    a_.SpecPol[size_t(a_.PolOffset)] = sl[0];

    if (p_.UsbFilter) {
        for (int32_t R = 1; R <= lEnd - 1 && R + 1 < kSpecSize; ++R)
            if (2 * sl[R] - sl[R - 1] - sl[R + 1] < -4) sl[R] = (sl[R - 1] + sl[R + 1]) * 0.5f;
    }

    const int64_t elapsed = clock_.nowMs() - startMs_;
    r.ElapsedMs = elapsed;
    const QString mmss = minutesSecondsText(elapsed);
    if (step_ != 1) {
        r.TimeMark = QStringLiteral("T=") + mmss;
        r.TimeStatus = QStringLiteral(" T=") + mmss;
    }
    r.UncheckCalibr = step_ == 6 || p_.Mode == kModeDf;
    r.ExecutedStatus = QStringLiteral("Executed for ") + mmss;
    r.Caption = orbitalPositionText(p_.SatPosition) + QLatin1String(isWestPosition(p_.SatPosition) ? "  " : " ") + p_.SatName +
                QStringLiteral("  @  ") + siteText(p_.SiteLatitude, p_.SiteLongitude) + QStringLiteral(" ");
    r.FinalStatus = QStringLiteral("  T=") + QString::number(elapsed / 1000) + QStringLiteral(" s ");
    a_.SpecCaption = r.Caption;
    a_.LastRegisteredMhz = a_.SpecBaseMhz + lEnd;
    a_.RegistrationMs = elapsed;
    a_.AddMode = p_.Add ? -1 : 0;
    started_ = false;
    return r;
}

RegistrationResult runRegistration(Registration& reg, const RfScanFn& rfScan, const BeforePointFn& beforePoint) {
    while (const std::optional<ReadingRequest> r = reg.nextReading()) {
        if (r->PointStart && beforePoint && !beforePoint(*r, reg.progress())) {
            reg.stop();
            break;
        }
        double level = 0;
        const bool ok = rfScan(*r, level);
        reg.accept(ok, level);
    }
    return reg.finish();
}

QString minutesSecondsText(int64_t ms) {
    const int64_t totalS = std::max<int64_t>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg(int((totalS / 60) % 60), 2, 10, QChar('0'))
        .arg(int(totalS % 60), 2, 10, QChar('0'));
}

