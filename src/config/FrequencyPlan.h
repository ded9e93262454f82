// The LNB frequency plan: from the LO, band and registration values to the "virtual" Ku-like plan the
// tuner library expects (the band always starts at 10700 MHz there; the LOF values move with it, so
// the library's frequency minus LOF is still the true intermediate frequency). Mirrored plans (the
// oscillator above the band) turn the band round.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The texts of the seven edits of the frequency group (Edit9, Edit10, Edit11, Edit25, Edit26, Edit13,
// Edit14).
struct FrequencyEditTexts {
    QString lo1;          // below 30000 MHz, otherwise kHz (loToKhz)
    QString lo2;          // same rule
    QString fswapMhz;     // band switch
    QString bandMinMhz;   // lower band edge
    QString bandMaxMhz;   // upper band edge
    QString regStartMhz;  // registration start
    QString regStopMhz;   // registration stop
};

// The plan as numbers, before clamping (settings FLo1..Fstop, or the edits' values).
struct FrequencyPlanInput {
    int32_t Lo1 = 9750, Lo2 = 10600;  // as entered: MHz below 30000, otherwise kHz
    int32_t FswapMhz = 11700, BandMinMhz = 10700, BandMaxMhz = 12750;
    int32_t RegStartMhz = 10700, RegStopMhz = 12750;
};

// Sane limits of the plan's inputs: every frequency lies in 0..kPlanMaxMhz MHz (an LO entered in kHz
// up to kPlanMaxMhz * 1000 kHz) and the band is 2..kPlanMaxBandMhz MHz wide (the spectrum arrays
// hold 2500 MHz per polarization). Within them every kHz value of the plan fits 32 bits.
constexpr int32_t kPlanMaxMhz = 40000;
constexpr int32_t kPlanMaxBandMhz = 2500;

// Clamps the inputs to the limits above; returns the settings names of the values that changed
// ("FLo1", "FLo2", "Fswp", "Fmin", "Fmax", "Fstart", "Fstop"), empty when all were sane.
QStringList clampFrequencyPlanInput(FrequencyPlanInput& input);
// The status-line text that names the clamped values, e.g. " Frequency out of range, set to
// Fmax=12750 Fswp=11700" (empty when nothing was clamped).
QString clampedPlanStatus(const QStringList& names, const FrequencyPlanInput& clamped);

// The oscillator arguments of a tuner-library call (kHz): LOF1, LOF2 and the band switch.
struct LofArgs {
    int32_t lof1Khz = 0, lof2Khz = 0, lofSwKhz = 0;
    bool operator==(const LofArgs&) const = default;
};

// The library's oscillator arguments, for a frequency of the virtual plan (Set Channel, the SNR board,
// the LO search): the shifted oscillators and the shifted band switch.
LofArgs libraryLofArgs(int32_t libLof1Khz, int32_t libLof2Khz, int32_t libLofSwMhz);
// The LNB's real oscillators and band switch, for calls made in the true RF plan (Get Lock, the level
// readout of its frequency edit, the blind scan, the registration).
LofArgs realLofArgs(int32_t lo1Khz, int32_t lo2Khz, int32_t fswapMhz);

// The plan in use (the shared state holds one; its only writer is the frequency plan's controller).
// A plan made without computing is the plan of the default inputs (the universal Ku LNB: LO 9750 and
// 10600 MHz, switch at 11700 MHz, band and registration 10700..12750 MHz), as computed.
struct FrequencyPlan {
    QStringList Clamped;  // inputs that were out of range and clamped (settings names)
    int32_t Lo1Khz = 9750000, Lo2Khz = 10600000, FswapMhz = 11700, BandMinMhz = 10700, BandMaxMhz = 12750;
    int32_t RegStartMhz = 10700, RegStopMhz = 12750;  // clamped registration range
    bool Mirrored = false;                            // oscillator at or above the band
    int32_t VirtualShiftMhz = 0, LibLof1Khz = 9750000, LibLof2Khz = 10600000, LibLofSwMhz = 11700;
    int32_t RegStartOffsetMhz = 0, RegStopOffsetMhz = 2050, VirtStartMhz = 10700, VirtStopMhz = 12750;
    int32_t TuneLof1Khz = 9750000, TuneLof2Khz = 10600000, TuneLofSwKhz = 11700000;
    bool ExpandEnabled = false;  // CheckBox54: only for a single-oscillator LNB

    LofArgs libraryLofs() const { return libraryLofArgs(LibLof1Khz, LibLof2Khz, LibLofSwMhz); }
    LofArgs realLofs() const { return realLofArgs(Lo1Khz, Lo2Khz, FswapMhz); }

    // The values the shared state shows under their names (automation's `print STATE.NAME`; the plan's
    // own tuning oscillators and the clamped names are not shown): visit(name, value) for each.
    template <class Visit>
    void visitStateFields(Visit&& visit) const {
        visit("Lo1Khz", Lo1Khz), visit("Lo2Khz", Lo2Khz), visit("FswapMhz", FswapMhz);
        visit("BandMinMhz", BandMinMhz), visit("BandMaxMhz", BandMaxMhz);
        visit("RegStartMhz", RegStartMhz), visit("RegStopMhz", RegStopMhz);
        visit("VirtualShiftMhz", VirtualShiftMhz), visit("LibLof1Khz", LibLof1Khz), visit("LibLof2Khz", LibLof2Khz);
        visit("LibLofSwMhz", LibLofSwMhz), visit("VirtStartMhz", VirtStartMhz), visit("VirtStopMhz", VirtStopMhz);
        visit("RegStartOffsetMhz", RegStartOffsetMhz), visit("RegStopOffsetMhz", RegStopOffsetMhz);
        visit("PlanMirrored", Mirrored);
    }
};

// The edits' values as Edit13Change reads them (StrToIntDef with the defaults 9750, 10600, 11700, 10700,
// 12750, then the band min and max for the registration range). Also what the settings file stores.
FrequencyPlanInput parseFrequencyEdits(const FrequencyEditTexts& texts);

// Edit13Change: parses the edits (StrToIntDef with the defaults 9750, 10600, 11700, 10700, 12750,
// band min, band max), clamps the registration range to a span of at least 2 MHz inside the band and,
// for a mirrored plan, shrinks the band to the registration range. `texts` returns the edits as they
// must read afterwards (the registration range rewritten; the band edges replaced in the mirrored case).
FrequencyPlan computeFrequencyPlan(FrequencyEditTexts& texts);

// The start-up variant from the settings values: a minimum span of 50 MHz, band edges never changed.
FrequencyPlan computeStartupFrequencyPlan(const FrequencyPlanInput& input);

// The common rule: `minSpanMhz` is the smallest registration span; `shrinkMirroredBand` makes a mirrored
// band take the registration range as its edges.
FrequencyPlan computeFrequencyPlan(const FrequencyPlanInput& input, int32_t minSpanMhz, bool shrinkMirroredBand);

// A plan is normal when the oscillator LO2 lies below the band: Lo2Khz div 1000 < BandMinMhz.
bool isMirroredPlan(int32_t lo2Khz, int32_t bandMinMhz);

// An LO value as entered to kHz: below 30000 it is MHz.
int32_t loToKhz(int32_t lo);
// An LO edit's text in MHz by that rule (`defMhz` when the text is no number): the one reading of the
// LO texts, for the plan and for the spectrum window's intermediate-frequency labels.
int32_t loTextMhz(const QString& text, int32_t defMhz);

// Virtual frequency (kHz) that the library is given for an RF frequency (kHz).
int32_t virtualFromRfKhz(int32_t rfKhz, int32_t virtualShiftMhz, bool mirrored);
// RF frequency (MHz) of a virtual frequency (kHz) that the library reports.
int32_t rfMhzFromVirtualKhz(int32_t virtualKhz, int32_t virtualShiftMhz, bool mirrored);

// ComboBox7Click: the seven edit texts of a band preset row; row 0 ("Custom ") gives the stored
// settings values. No value for a row outside the table.
std::optional<FrequencyEditTexts> bandPresetTexts(int row, const FrequencyPlanInput& stored);

// The edits whose text is no whole number (blanks around it allowed; an empty edit takes its default), named by their captions in the
// order of the group: "LO1 \"97x0\"". Such a plan is refused rather than read with default values.
QStringList notNumberPlanFields(const FrequencyEditTexts& texts);
// The status line of a refused plan: " Not a number: LO1 \"97x0\": the frequency plan in use is kept ".
QString refusedPlanStatus(const QStringList& fields);
