#include "tuner/GetLockSession.h"

#include "platform/Clock.h"
#include "tuner/TunerDevice.h"
#include "tuner/TuningRuns.h"

namespace {

// One blind search at the request's frequency on `record`; its SNR asked again when the record has none.
GetLockOutcome searchOnce(TunerDevice& device, Clock& clock, const GetLockRequest& rq, SignalInfoRec& record,
                          GetLockResult& r) {
    record.Locked = 0;
    record.SymbolRate = 0;
    record.Fec = 0;
    record.Modulation = 0;
    record.Snr = 0;
    ++r.searches;
    const LofArgs& l = rq.lofs;
    const int32_t found = device.BLScanEx(rq.freqKhz, rq.scan.bandKhz, rq.polarization, l.lof1Khz, l.lof2Khz,
                                          l.lofSwKhz, rq.scan.rateArg, rq.modulationSel, &record);
    if (found == 0) return GetLockOutcome::SearchFailed;
    clock.sleepWithMessages(250);
    if (record.Snr < -9.5) {
        float snr = 0, ber = 0;
        const bool ok = device.GetSignalEx(&snr, &ber) != 0;
        record.Snr = ok ? snr : 0;
        if (ok) {
            r.signalSnr = snr;
            r.signalBer = ber;
        }
    }
    // A library may answer a search that locked nothing with success and Locked = 0: that is the same
    // failed search, and a scrambled carrier is found only by trying the codes.
    return record.Locked != 0 ? GetLockOutcome::Locked : GetLockOutcome::NotLocked;
}

}  // namespace

GetLockResult runGetLock(TunerDevice& device, Clock& clock, const GetLockRequest& rq, GetLockHost& host) {
    GetLockResult r;
    r.plsModeItem = rq.plsModeItem;
    r.plsCode = rq.plsCode;
    r.record = rq.record;
    r.record.FreqKhz = rq.freqKhz;
    host.levelRead(readCarrierLevel(device, rq.freqKhz, rq.polarization, rq.lofs, rq.lastLevelDbm));
    if (rq.misSelect && device.MISSel(0, 0, 0) == 0) host.message(QStringLiteral("MISSel  failed !"));
    for (;;) {
        if (rq.plsAvailable) {
            const PlsArguments pls = plsArguments(r.plsModeItem, r.plsCode);
            if (device.PLSSel(pls.mode, pls.code) == 0) host.message(plsFailedMessage(r.plsCode));
        }
        r.outcome = searchOnce(device, clock, rq, r.record, r);
        if (r.outcome == GetLockOutcome::Locked) return r;
        host.lockFailed();
        const bool searching = rq.plsSearch && !host.stopRequested() && rq.plsAvailable && r.plsModeItem != 3;
        if (!searching) return r;
        host.plsStepFailed(r.plsCode);
        const std::optional<int32_t> next = nextPlsSearchCode(r.plsCode);
        if (!next) {
            // Every code tried: back to the unscrambled mode.
            r.plsModeItem = 3;
            r.plsCode = 0;
            host.plsCodeChanged(r.plsCode);
            return r;
        }
        r.plsCode = *next;
        host.plsCodeChanged(r.plsCode);
        clock.sleepWithMessages(2000);
    }
}
