// The DiSEqC 1.2 positioner: it turns at a fixed speed towards a target angle within its limits.
// Angles in degrees, USALS convention (east positive); times in ms of the library's clock.
#pragma once

#include <cstdint>

class Motor {
public:
    void reset(double angleDeg, double speedDegPerS, double limitDeg, int64_t nowMs);

    double angleAt(int64_t nowMs) const;
    double targetDeg() const { return target_; }

    // Starts a move from wherever the motor is at nowMs; the target is clamped to the limits.
    void driveTo(double targetDeg, int64_t nowMs);
    void driveBy(double deltaDeg, int64_t nowMs) { driveTo(angleAt(nowMs) + deltaDeg, nowMs); }
    void halt(int64_t nowMs) { driveTo(angleAt(nowMs), nowMs); }
    // The library's clock changed: keep the position and the move, counted from the new now.
    void rebase(int64_t oldNowMs, int64_t newNowMs);

private:
    double start_ = 0, target_ = 0;
    int64_t startMs_ = 0;
    double speed_ = 1, limit_ = 75;
};
