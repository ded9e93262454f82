// DiSEqC messages the simulated bus understands: committed and uncommitted switches and the
// DiSEqC 1.2 positioner with USALS go-to-angle.
#include <cmath>

#include "Simulator.h"

bool Simulator::applyDiseqc(const uint8_t* m, int length, int64_t nowMs) {
    const uint8_t framing = m[0], address = m[1], command = m[2];
    if (framing < 0xE0 || framing > 0xE3) return false;  // a reply or unknown framing: ignored
    const bool hasData = length >= 4;
    const uint8_t data = hasData ? m[3] : 0;

    if (address >= 0x10 && address <= 0x1F) {  // switches and LNBs
        if (command == 0x38 && hasData) committedPort_ = ((data >> 2) & 3) + 1;
        else if (command == 0x39 && hasData) uncommittedPort_ = (data & 15) + 1;
        else return false;
        return true;
    }
    if (address < 0x30 || address > 0x32) return false;  // not a positioner

    const DishConfig& dish = sky_.scenario().dish;
    switch (command) {
    case 0x60:  // halt
        motor_.halt(nowMs);
        return true;
    case 0x68:    // drive east
    case 0x69: {  // drive west
        const double direction = command == 0x68 ? 1.0 : -1.0;
        if (!hasData || data == 0) motor_.driveTo(direction * dish.limitDeg, nowMs);  // until halted
        else if (data < 0x80) motor_.driveBy(direction * dish.speedDegPerS * data, nowMs);  // seconds
        else motor_.driveBy(direction * (256 - data) / dish.stepsPerDegree, nowMs);         // steps
        return true;
    }
    case 0x6A:  // store the position in slot n
        if (!hasData || data == 0) return false;
        slots_[data] = motor_.angleAt(nowMs);
        return true;
    case 0x6B:  // go to slot n; slot 0 is the reference position
        if (!hasData) return false;
        if (data == 0) motor_.driveTo(0.0, nowMs);
        else if (slots_[data]) motor_.driveTo(*slots_[data], nowMs);
        return true;
    case 0x6E: {  // go to angle: sign nibble E (east) or D (west), degrees, sixteenths
        if (length < 5) return false;
        const int sign = data >> 4;
        if (sign != 0xE && sign != 0xD) return false;
        const double angle = (data & 0x0F) * 16 + (m[4] >> 4) + (m[4] & 0x0F) / 16.0;
        motor_.driveTo(sign == 0xE ? angle : -angle, nowMs);
        return true;
    }
    default:
        return false;
    }
}
