/*
 * Sends DiSEqC messages on the tuner. send parses a message's five hex fields, drive chains step
 * messages through send and stops at the first refusal, and goToAngle sends a computed USALS
 * result. Each sent message goes to the optional observer and is followed by a pause on the clock.
 */
#include "dish/Positioner.h"

#include "dish/Usals.h"
#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

namespace {
constexpr int kMessageBytes = 4;  // framing, address, command, one data byte
constexpr int kUsalsBytes = 5;    // the angle takes two data bytes
}  // namespace

bool Positioner::send(const DiseqcMessage& message) {
    const DiseqcBytes b = parseDiseqcFields(message.fields);
    if (!b.error.isEmpty()) return false;
    // Only the first four parsed bytes go out. A nonzero library answer counts as sent.
    const bool sent = tuner_.SendDiseqCmd(b.bytes.data(), kMessageBytes) != 0;
    if (observer_) observer_->diseqcSent(message, b.bytes, sent);
    clock_.sleep(10);
    return sent;
}

bool Positioner::drive(bool east, int steps, const QString& caption) {
    for (const DiseqcMessage& m : driveStepsMessages(east, steps, caption))
        if (!send(m)) return false;
    return true;
}

bool Positioner::goToAngle(const UsalsResult& usals) {
    const bool sent = tuner_.SendDiseqCmd(usals.bytes.data(), kUsalsBytes) != 0;
    if (observer_) observer_->usalsSent(usals, sent);
    clock_.sleep(20);
    return sent;
}
