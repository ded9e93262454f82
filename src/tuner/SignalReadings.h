// The signal readings and the calibration they are read with: one group of the shared state.
#pragma once

#include <cstdint>

// Written by the tuning and meter area (the meters, Get Lock, the noise-floor measurement) and the
// settings at start-up; the spectrum area writes the blind scan threshold.
struct SignalReadings {
    float SignalSnr = 0, SignalBer = 0;  // dB, bit error ratio
    double RfLevelDbm = 0;
    float NoiseLevelDbm = -50.0f, RfScale = 1.0f, LnbNoiseFigure = 0.35f;
    float MaxSnr = 0, MaxRfDbm = -100.0f;
    int32_t LevelPercent = 0;       // meter level, %
    float ThresholdDb = 45.0f;      // blind scan threshold, dB below zero (Edit20 holds its negation)
    float S2XScale = 0.633f;        // DVB-S2X scale factor (settings DEVICE/S2X_scale)
    int32_t S2XShift = 47;          // DVB-S2X shift (settings DEVICE/S2X_shift)

    // The values automation's `print STATE.NAME` shows, by their names: visit(name, value) for each.
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("SignalSnr", SignalSnr), visit("SignalBer", SignalBer), visit("RfLevelDbm", RfLevelDbm);
        visit("NoiseLevelDbm", NoiseLevelDbm), visit("RfScale", RfScale), visit("LnbNoiseFigure", LnbNoiseFigure);
        visit("MaxSnr", MaxSnr), visit("MaxRfDbm", MaxRfDbm), visit("LevelPercent", LevelPercent);
        visit("S2XScale", S2XScale), visit("S2XShift", S2XShift);
        visit("ThresholdDb", ThresholdDb);
    }
};
