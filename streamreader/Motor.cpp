/*
 * Tracks the positioner without a timer: only the start angle, start time and target of the move
 * are kept, and angleAt derives the position from elapsed time; driveTo and rebase re-anchor at
 * the current angle first.
 */
#include "Motor.h"

#include <algorithm>
#include <cmath>

void Motor::reset(double angleDeg, double speedDegPerS, double limitDeg, int64_t nowMs) {
    speed_ = speedDegPerS;
    limit_ = limitDeg;
    start_ = target_ = std::clamp(angleDeg, -limit_, limit_);
    startMs_ = nowMs;
}

double Motor::angleAt(int64_t nowMs) const {
    // E.g. at 1.5 °/s, 4000 ms into a move from 0 to 10 the angle is 6; times before startMs_
    // count as no travel.
    const double travelled = speed_ * double(std::max<int64_t>(0, nowMs - startMs_)) / 1000.0;
    const double distance = target_ - start_;
    if (std::abs(distance) <= travelled) return target_;
    return start_ + (distance > 0 ? travelled : -travelled);
}

void Motor::driveTo(double targetDeg, int64_t nowMs) {
    start_ = angleAt(nowMs);
    startMs_ = nowMs;
    target_ = std::clamp(targetDeg, -limit_, limit_);
}

void Motor::rebase(int64_t oldNowMs, int64_t newNowMs) {
    start_ = angleAt(oldNowMs);
    startMs_ = newNowMs;
}
