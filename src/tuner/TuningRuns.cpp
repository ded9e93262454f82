#include "tuner/TuningRuns.h"

#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "tuner/Meters.h"
#include "tuner/TunerDevice.h"

// ---- Set Channel ------------------------------------------------------------------------------------

SetChannelResult runSetChannel(TunerDevice& device, Clock& clock, const SetChannelRequest& rq) {
    SetChannelResult r;
    r.NoiseLevelDbm = rq.noiseLevelDbm;
    r.TunedFreq = rq.transponderFreqKhz / 1000;
    const LofArgs& l = rq.lofs;
    r.tuned = device.SetChannelExEx(rq.tuneFreqKhz, rq.symbolRateSps, rq.polarization, l.lof1Khz, l.lof2Khz,
                                    l.lofSwKhz) != 0;
    if (!r.tuned) return r;

    float snr = 0, ber = 0;
    r.signal = device.GetSignalEx(&snr, &ber) != 0;
    if (r.signal) {
        r.SignalSnr = snr;
        r.SignalBer = ber;
        clock.sleep(50);
        double level = r.RfLevelDbm;
        if (device.RFScan(rq.tuneFreqKhz, rq.polarization, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level) != 0) {
            // The floor is the level less SNR / scale: a scale of 0 ("Scale" being typed) would make it
            // -inf, which the settings file then keeps; the floor stays as it was instead.
            if (rq.rfScale > 0) {
                const float noise = noiseFromReading(level, snr, rq.rfScale);
                r.noiseEditText = formatFixed(noise, 6, 2);
                r.NoiseLevelDbm = float(decimalOrDefault(*r.noiseEditText, noise));
            }
            r.RfLevelDbm = scaledRfLevel(level, r.NoiseLevelDbm, rq.rfScale);
        }
        r.TunedFreq = rfMhzFromVirtualKhz(rq.tuneFreqKhz, rq.virtualShiftMhz, rq.mirrored);
        r.statusLine = setChannelStatus(r.TunedFreq, rq.polarization, rq.symbolRateSps, r.RfLevelDbm, snr,
                                        rq.decimalSeparator);
    } else {
        r.statusLine = notAdjustedStatus(rq.transponderFreqKhz, rq.polarization);
        double level = r.RfLevelDbm;
        device.RFScan(rq.tuneFreqKhz, rq.polarization, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level);
        r.RfLevelDbm = scaledRfLevel(level, r.NoiseLevelDbm, rq.rfScale);
    }
    r.MaxRfDbm = float(r.RfLevelDbm);
    return r;
}

// ---- Main window meters -----------------------------------------------------------------------------

MeterReading readMeters(TunerDevice& device, const MeterReadRequest& rq) {
    MeterReading r{rq.lastSnr, rq.lastBer, rq.lastRfLevelDbm};
    if (rq.signalEx) {
        float snr = rq.lastSnr, ber = rq.lastBer;
        if (device.GetSignalEx(&snr, &ber) != 0) {
            r.SignalSnr = snr;
            r.SignalBer = ber;
        }
    } else {
        r.SignalSnr = 0.2f;
    }
    if (rq.tuneFreqKhz > 0) {
        double level = rq.lastRfLevelDbm;
        const LofArgs& l = rq.lofs;
        if (device.RFScan(rq.tuneFreqKhz, rq.polarization, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level) != 0)
            r.RfLevelDbm = scaledRfLevel(level, rq.noiseLevelDbm, rq.rfScale);
    }
    return r;
}

// ---- Get Lock ---------------------------------------------------------------------------------------

GetLockResult runGetLockSearch(TunerDevice& device, Clock& clock, const int32_t& stopFlag,
                               const GetLockRequest& rq, SignalInfoRec& record, const GetLockHooks& hooks) {
    GetLockResult r;
    r.plsModeItem = rq.plsModeItem;
    r.plsCode = rq.plsCode;
    const LofArgs& l = rq.lofs;
    for (;;) {
        if (rq.plsAvailable) {
            const PlsArguments pls = plsArguments(r.plsModeItem, r.plsCode);
            if (device.PLSSel(pls.mode, pls.code) == 0 && hooks.message) hooks.message(plsFailedMessage(r.plsCode));
        }
        record.Locked = 0;
        record.SymbolRate = 0;
        record.Fec = 0;
        record.Modulation = 0;
        record.Snr = 0;
        ++r.searches;
        const int32_t found = device.BLScanEx(rq.freqKhz, rq.scan.bandKhz, rq.polarization, l.lof1Khz, l.lof2Khz,
                                              l.lofSwKhz, rq.scan.rateArg, rq.modulationSel, &record);
        if (found != 0) {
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
            if (record.Locked != 0) {
                r.outcome = GetLockOutcome::Locked;
                return r;
            }
            // A library may answer a search that locked nothing with success and Locked = 0: that is
            // the same failed search, and a scrambled carrier is found only by trying the codes.
            r.outcome = GetLockOutcome::NotLocked;
        } else {
            r.outcome = GetLockOutcome::SearchFailed;
        }
        if (hooks.lockFailed) hooks.lockFailed();
        const bool searching = rq.plsSearch && stopFlag == 0 && rq.plsAvailable && r.plsModeItem != 3;
        if (!searching) return r;
        if (hooks.plsStepFailed) hooks.plsStepFailed(r.plsCode);
        const std::optional<int32_t> next = nextPlsSearchCode(r.plsCode);
        if (!next) {
            // Every code tried: back to the unscrambled mode.
            r.plsModeItem = 3;
            r.plsCode = 0;
            if (hooks.plsCodeChanged) hooks.plsCodeChanged(r.plsCode);
            return r;
        }
        r.plsCode = *next;
        if (hooks.plsCodeChanged) hooks.plsCodeChanged(r.plsCode);
        clock.sleepWithMessages(2000);
    }
}

// ---- LO correction ----------------------------------------------------------------------------------

LoSearchResult runLoSearch(TunerDevice& device, const LoSearchRequest& rq) {
    LoSearchResult r;
    r.record.FreqKhz = rq.transponderFreqKhz;
    const int32_t tuneFreqKhz = loSearchFreqKhz(rq.transponderFreqKhz, rq.VirtualShiftMhz, rq.mirrored);
    const int32_t lofSwKhz = rq.lofs.lofSwKhz;
    if (device.BLScan(tuneFreqKhz, 5000, rq.polarization, rq.lofs.lof1Khz, rq.lofs.lof2Khz, lofSwKhz, rq.rateArg,
                      &r.record) == 0)
        return r;
    if (r.record.Locked == 0) {
        r.outcome = LoSearchOutcome::NotLocked;
        r.statusLine = loNotLockedStatus(rq.edit23Text);
        return r;
    }
    r.outcome = LoSearchOutcome::Found;
    // The virtual plan turns a mirrored band round: its upper library oscillator stands for LO1.
    LoCorrectionInput in;
    in.foundFreqKhz = r.record.FreqKhz;
    in.foundSnr = r.record.Snr;
    in.transponderFreqKhz = rq.transponderFreqKhz;
    in.edit23Text = rq.edit23Text;
    in.virtualShiftMhz = rq.VirtualShiftMhz;
    in.mirrored = rq.mirrored;
    in.loBelowSwitchKhz = rq.mirrored ? rq.Lo2Khz : rq.Lo1Khz;
    in.loAboveSwitchKhz = rq.mirrored ? rq.Lo1Khz : rq.Lo2Khz;
    in.switchKhz = lofSwKhz;
    in.lo2Khz = rq.Lo2Khz;
    in.decimalSeparator = rq.decimalSeparator;
    r.correction = loCorrection(in);
    r.statusLine = r.correction.statusLine;
    return r;
}

// ---- SNR board --------------------------------------------------------------------------------------

double takeBoardReadings(TunerDevice& device, RfAverageWindow& window, int32_t tuneFreqKhz, int32_t polarization,
                         const LofArgs& lofs) {
    window.shift();
    for (int k = 0; k < RfAverageWindow::kNewPerTick; ++k) {
        double level = 0;
        if (device.RFScan(tuneFreqKhz, polarization, lofs.lof1Khz, lofs.lof2Khz, lofs.lofSwKhz, &level) != 0)
            window.setReading(k, float(level));
    }
    return window.mean();
}
