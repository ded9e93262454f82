/*
 * Runs one registration: a Registration over the session's arrays plans the readings, the tuner's
 * RFScan makes each of them, and before each scan point the host is shown the PGC result (once),
 * the point to follow and the progress, then asked whether STOP was clicked.
 */
#include "spectrum/RegistrationSession.h"

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"

RegistrationResult RegistrationSession::run(TunerDevice& tuner, Clock& clock, const RegistrationParams& request,
                                            RegistrationHost& host) {
    Registration reg(arrays_, clock);
    host.started(reg.start(request));
    bool pgcShown = false;
    return runRegistration(
        reg,
        [&tuner](const ReadingRequest& q, double& level) {
            // The reading counts as made when RFScan returns nonzero; the level is written through
            // the pointer.
            return tuner.RFScan(q.FreqKhz, q.Polarization, q.Lof1Khz, q.Lof2Khz, q.LofSwitchKhz, &level) != 0;
        },
        [&](const ReadingRequest& q, const RegistrationProgress& progress) {
            // The PGC readings come first: their result shows before the first point of the curve.
            if (!pgcShown && !reg.pgcStatus().isEmpty()) {
                host.pgcMeasured(reg.pgcStatus());
                pgcShown = true;
            }
            if (q.FollowsTuning) host.scanPointAt(q.FreqKhz);
            host.showProgress(progress);
            // A false return, STOP clicked, ends the registration before this point is read.
            return !host.stopRequested();
        });
}
