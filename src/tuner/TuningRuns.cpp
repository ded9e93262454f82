/*
 * Runs each tuner command as a fixed sequence of TunerDevice calls and turns the device's answers
 * into result structs; nothing here touches a window. Set Channel tunes, reads SNR and BER, then
 * measures the RF level, and only a successful signal reading lets that level reset the noise
 * floor. The meter, carrier-level and board readings seed their RFScan output with the last value,
 * so a failed call leaves the previous reading in place. The LO search locks in the library's
 * virtual plan and hands the found record to loCorrection.
 */
#include "tuner/TuningRuns.h"

#include "config/FrequencyPlan.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "tuner/Meters.h"
#include "tuner/TunerDevice.h"

// ---- Set Channel ------------------------------------------------------------------------------------

SetChannelResult runSetChannel(TunerDevice& device, Clock& clock, const SetChannelRequest& rq) {
    // The noise floor is copied in first, so a failed tune or signal reading reports the caller's
    // floor unchanged.
    SetChannelResult r;
    const TuningState& t = rq.tuning;
    const float rfScale = rq.signal.RfScale;
    r.NoiseLevelDbm = rq.signal.NoiseLevelDbm;
    // Integer division drops the kHz part: 11034000 kHz gives 11034 MHz, the frequency reported
    // when the tune fails.
    r.TunedFreq = t.TransponderFreqKhz / 1000;
    const LofArgs& l = t.Lofs;
    r.tuned = device.SetChannelExEx(t.TuneFreqKhz, t.SymbolRateSps, t.Polarization, l.lof1Khz, l.lof2Khz,
                                    l.lofSwKhz) != 0;
    // A failed tune returns with no status line, so the window keeps its status, and MaxRfDbm
    // keeps its default.
    if (!r.tuned) return r;

    float snr = 0, ber = 0;
    r.signal = device.GetSignalEx(&snr, &ber) != 0;
    if (r.signal) {
        r.SignalSnr = snr;
        r.SignalBer = ber;
        clock.sleep(50);
        // Seeded with the result's default level, which stays when RFScan fails.
        double level = r.RfLevelDbm;
        if (device.RFScan(t.TuneFreqKhz, t.Polarization, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level) != 0) {
            // The floor is the level less SNR / scale: a scale of 0 ("Scale" being typed) would make it
            // -inf, which the settings file then keeps; the floor stays as it was instead.
            if (rfScale > 0) {
                const float noise = noiseFromReading(level, snr, rfScale);
                // Example: a computed floor of -87.456 is written as -87.46 and NoiseLevelDbm
                // takes -87.46, the value the edit itself would store, so the level below is
                // scaled around what Edit6 shows.
                r.noiseEditText = formatFixed(noise, 6, 2);
                r.NoiseLevelDbm = float(decimalOrDefault(*r.noiseEditText, noise));
            }
            // Runs whenever RFScan succeeds, with the refreshed floor or, when the scale is not
            // positive, the caller's floor.
            r.RfLevelDbm = scaledRfLevel(level, r.NoiseLevelDbm, rfScale);
        }
        // Only the signal path reports the RF frequency recovered from the virtual one; the other
        // path keeps the transponder frequency in MHz.
        r.TunedFreq = rfMhzFromVirtualKhz(t.TuneFreqKhz, rq.virtualShiftMhz, rq.mirrored);
        r.statusLine = setChannelStatus(r.TunedFreq, t.Polarization, t.SymbolRateSps, r.RfLevelDbm, snr,
                                        rq.decimalSeparator);
    } else {
        // Without a signal the status names the transponder frequency, and the level is still
        // read; RFScan's answer is not checked here, so on failure the seeded default is what gets
        // scaled.
        r.statusLine = notAdjustedStatus(t.TransponderFreqKhz, t.Polarization);
        double level = r.RfLevelDbm;
        device.RFScan(t.TuneFreqKhz, t.Polarization, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level);
        r.RfLevelDbm = scaledRfLevel(level, r.NoiseLevelDbm, rfScale);
    }
    // The peak marker starts at the level just measured, in both branches.
    r.MaxRfDbm = float(r.RfLevelDbm);
    return r;
}

// ---- Main window meters -----------------------------------------------------------------------------

MeterReading readMeters(TunerDevice& device, const MeterReadRequest& rq) {
    const SignalReadings& last = rq.signal;
    // Every field starts at the last values, so a reading that fails or is skipped reports the
    // previous one.
    MeterReading r{last.SignalSnr, last.SignalBer, last.RfLevelDbm};
    if (rq.signalEx) {
        float snr = last.SignalSnr, ber = last.SignalBer;
        if (device.GetSignalEx(&snr, &ber) != 0) {
            r.SignalSnr = snr;
            r.SignalBer = ber;
        }
    } else {
        // Without SNR and BER support the SNR is fixed and the BER keeps its last value.
        r.SignalSnr = 0.2f;
    }
    const TuningState& t = rq.tuning;
    // A TuneFreqKhz of 0 or less means nothing is tuned, and the level stays at the last one.
    if (t.TuneFreqKhz > 0) {
        double level = last.RfLevelDbm;
        const LofArgs& l = t.Lofs;
        if (device.RFScan(t.TuneFreqKhz, t.Polarization, l.lof1Khz, l.lof2Khz, l.lofSwKhz, &level) != 0)
            r.RfLevelDbm = scaledRfLevel(level, last.NoiseLevelDbm, last.RfScale);
    }
    if (rq.checkDevice) r.deviceGone = device.GetCaps() == 0;
    return r;
}

// ---- A carrier's level and the device ------------------------------------------------------------------

double readCarrierLevel(TunerDevice& device, int32_t freqKhz, int32_t polarization, const LofArgs& lofs,
                        double lastDbm) {
    double level = lastDbm;
    // On failure lastDbm is returned as given, not whatever RFScan may have written into level.
    if (device.RFScan(freqKhz, polarization, lofs.lof1Khz, lofs.lof2Khz, lofs.lofSwKhz, &level) != 0) return level;
    return lastDbm;
}

DeviceStart runDeviceStart(TunerDevice& device, Clock& clock, int32_t index, bool wasStarted) {
    // Only a device known to be running is stopped; the pause comes before every start, the first
    // included.
    if (wasStarted) device.StopDVB();
    clock.sleep(50);
    DeviceStart r;
    r.started = device.StartDVBEx(index) != 0;
    // A failed start leaves both capability fields at 0.
    if (!r.started) return r;
    r.caps = device.GetCaps();
    r.capsAgain = device.GetCaps();
    return r;
}

// ---- LO correction ----------------------------------------------------------------------------------

LoSearchResult runLoSearch(TunerDevice& device, const LoSearchRequest& rq) {
    LoSearchResult r;
    // The record is the library's in/out argument: its frequency is seeded with the RF transponder
    // frequency, while the search runs at the virtual frequency computed next.
    r.record.FreqKhz = rq.transponderFreqKhz;
    const int32_t tuneFreqKhz = loSearchFreqKhz(rq.transponderFreqKhz, rq.VirtualShiftMhz, rq.mirrored);
    const int32_t lofSwKhz = rq.lofs.lofSwKhz;
    // A BLScan answer of 0 returns SearchFailed with an empty status line and the record as the
    // library left it.
    if (device.BLScan(tuneFreqKhz, 5000, rq.polarization, rq.lofs.lof1Khz, rq.lofs.lof2Khz, lofSwKhz, rq.rateArg,
                      &r.record) == 0)
        return r;
    // The search ran but found no lock; the status names the frequency as typed.
    if (r.record.Locked == 0) {
        r.outcome = LoSearchOutcome::NotLocked;
        r.statusLine = loNotLockedStatus(rq.freqKhzText);
        return r;
    }
    r.outcome = LoSearchOutcome::Found;
    // The virtual plan turns a mirrored band round: its upper library oscillator stands for LO1.
    LoCorrectionInput in;
    in.foundFreqKhz = r.record.FreqKhz;
    in.foundSnr = r.record.Snr;
    in.transponderFreqKhz = rq.transponderFreqKhz;
    in.freqKhzText = rq.freqKhzText;
    in.virtualShiftMhz = rq.VirtualShiftMhz;
    in.mirrored = rq.mirrored;
    // Example: with Lo1Khz 9750000 and Lo2Khz 10600000 on a mirrored band, the oscillator below
    // the switch is 10600000 and the one above 9750000; unmirrored they keep their order. lo2Khz
    // is passed unswapped either way.
    in.loBelowSwitchKhz = rq.mirrored ? rq.Lo2Khz : rq.Lo1Khz;
    in.loAboveSwitchKhz = rq.mirrored ? rq.Lo1Khz : rq.Lo2Khz;
    in.switchKhz = lofSwKhz;
    in.lo2Khz = rq.Lo2Khz;
    in.decimalSeparator = rq.decimalSeparator;
    r.correction = loCorrection(in);
    // The status line is taken from the correction, so the two always match.
    r.statusLine = r.correction.statusLine;
    return r;
}

// ---- SNR board --------------------------------------------------------------------------------------

double takeBoardReadings(TunerDevice& device, RfAverageWindow& window, int32_t tuneFreqKhz, int32_t polarization,
                         const LofArgs& lofs) {
    // Shifting first makes room for this tick's kNewPerTick entries, which setReading fills by
    // index k.
    window.shift();
    for (int k = 0; k < RfAverageWindow::kNewPerTick; ++k) {
        // A failed RFScan leaves slot k as the shift left it.
        double level = 0;
        if (device.RFScan(tuneFreqKhz, polarization, lofs.lof1Khz, lofs.lof2Khz, lofs.lofSwKhz, &level) != 0)
            window.setReading(k, float(level));
    }
    // The mean covers the whole window, older ticks included.
    return window.mean();
}
