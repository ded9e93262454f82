// The DiSEqC bus of the dish area over the one tuner device: any message of the five fields (the
// switches), and the DiSEqC 1.2 positioner's operations (store a position, go to it, drive steps east
// or west, halt, USALS go-to-angle). Every message goes out the way "Send" sends it: four bytes, then
// a 10 ms pause on the bus (USALS: five bytes, 20 ms); an observer shows each message and its outcome.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "dish/Diseqc.h"

class Clock;
class TunerDevice;
struct UsalsResult;

// What the user sees of the bus: the message in the five fields and the status line.
class PositionerObserver {
public:
    virtual ~PositionerObserver() = default;
    // `message` went out as `bytes` (the first four of them) with the library's answer `sent`.
    virtual void diseqcSent(const DiseqcMessage& message, const std::array<uint8_t, 5>& bytes, bool sent) = 0;
    // The USALS message of `usals` went out (five bytes) with the library's answer `sent`.
    virtual void usalsSent(const UsalsResult& usals, bool sent) = 0;
};

class Positioner {
public:
    Positioner(TunerDevice& tuner, Clock& clock, PositionerObserver* observer = nullptr)
        : tuner_(tuner), clock_(clock), observer_(observer) {}

    // One message of the five fields (four bytes go out). False: the library refused it, or a field
    // is not a hexadecimal byte (nothing is sent then).
    bool send(const DiseqcMessage& message);
    // The message of a positioner button for memory slot `slot` (0..255).
    bool command(PositionerButton button, int slot) { return send(positionerMessage(button, slot)); }
    bool store(int slot) { return command(PositionerButton::StorePosition, slot); }
    bool goTo(int slot) { return command(PositionerButton::GoToPosition, slot); }
    bool halt() { return command(PositionerButton::Stop, 0); }
    // `steps` motor steps east or west, in messages of at most 127 steps described by `caption`; stops
    // at the first message refused (false). No message for 0 steps.
    bool drive(bool east, int steps, const QString& caption);
    // USALS: the motor to the angle of `usals` (a visible satellite), five bytes.
    bool goToAngle(const UsalsResult& usals);

private:
    TunerDevice& tuner_;
    Clock& clock_;
    PositionerObserver* observer_;
};
