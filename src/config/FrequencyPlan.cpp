/*
 * Turns the frequency edits into a tuning plan for the library. Texts become integers with
 * defaults, then the values are clamped, and the names of clamped fields are kept for a status
 * line and for rewriting the edits. The registration range is forced inside the band with a
 * minimum span. The band is then mapped onto a virtual band that starts at 10700 MHz, with library
 * LOs giving the same IF. When LO2 is not below the band, the mapping is inverted (mirrored).
 * virtualFromRfKhz and rfMhzFromVirtualKhz convert between real and virtual frequencies with the
 * plan's shift and mirror flag.
 */
#include "config/FrequencyPlan.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "config/CodeTables.h"
#include "common/NumberText.h"

namespace {

// The library always sees the band starting here (non-mirrored), or sees the band's top here
// (mirrored).
constexpr int64_t kVirtualBandStartMhz = 10700;

// The plan works in 32-bit values; absurd edit values wrap around as 32-bit arithmetic does, without
// undefined behaviour.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

LofArgs libraryLofArgs(int32_t libLof1Khz, int32_t libLof2Khz, int32_t libLofSwMhz) {
    // The switch frequency is kept in MHz in the plan but passed to the library in kHz.
    return {libLof1Khz, libLof2Khz, wrap(int64_t(libLofSwMhz) * 1000)};
}

LofArgs realLofArgs(int32_t lo1Khz, int32_t lo2Khz, int32_t fswapMhz) {
    return {lo1Khz, lo2Khz, wrap(int64_t(fswapMhz) * 1000)};
}

// Mirrored when LO2 in whole MHz is at or above the band's lower edge. C band with LO 5150000 kHz
// and Fmin 3400 is mirrored; Ku with 10600000 kHz and Fmin 10700 is not.
bool isMirroredPlan(int32_t lo2Khz, int32_t bandMinMhz) { return !(lo2Khz / 1000 < bandMinMhz); }

// Values below 30000 count as MHz: 9750 becomes 9750000, and 9750000 stays as it is.
int32_t loToKhz(int32_t lo) { return lo < 30000 ? wrap(int64_t(lo) * 1000) : lo; }

// The reverse rule for texts: "9750000" gives 9750, "9750" stays 9750.
int32_t loTextMhz(const QString& text, int32_t defMhz) {
    const int32_t lo = strToIntDef(text, defMhz);
    return lo < 30000 ? lo : lo / 1000;
}

QStringList clampFrequencyPlanInput(FrequencyPlanInput& in) {
    QStringList names;
    // Each clamped field's name is appended in the order of the calls below.
    auto clamp = [&names](int32_t& v, int32_t lo, int32_t hi, const char* name) {
        const int32_t c = std::clamp(v, lo, hi);
        if (c != v) names << QString::fromLatin1(name);
        v = c;
    };
    clamp(in.Lo1, 0, kPlanMaxMhz * 1000, "FLo1");
    clamp(in.Lo2, 0, kPlanMaxMhz * 1000, "FLo2");
    clamp(in.FswapMhz, 0, kPlanMaxMhz, "Fswp");
    clamp(in.BandMinMhz, 0, kPlanMaxMhz - 2, "Fmin");
    // Fmax's bounds use the already-clamped Fmin: at least Fmin + 2, and at most the smaller of
    // kPlanMaxMhz and Fmin + kPlanMaxBandMhz.
    clamp(in.BandMaxMhz, in.BandMinMhz + 2, std::min(kPlanMaxMhz, in.BandMinMhz + kPlanMaxBandMhz), "Fmax");
    clamp(in.RegStartMhz, 0, kPlanMaxMhz, "Fstart");
    clamp(in.RegStopMhz, 0, kPlanMaxMhz, "Fstop");
    return names;
}

// Lists only the clamped fields, in fixed order, with their clamped values; e.g. {"Fmax"} gives "
// Frequency out of range, set to Fmax=12750".
QString clampedPlanStatus(const QStringList& names, const FrequencyPlanInput& in) {
    if (names.isEmpty()) return {};
    const std::pair<const char*, int32_t> values[] = {{"FLo1", in.Lo1},      {"FLo2", in.Lo2},
                                                      {"Fswp", in.FswapMhz}, {"Fmin", in.BandMinMhz},
                                                      {"Fmax", in.BandMaxMhz}, {"Fstart", in.RegStartMhz},
                                                      {"Fstop", in.RegStopMhz}};
    QString text = QStringLiteral(" Frequency out of range, set to");
    for (const auto& [name, value] : values)
        if (names.contains(QString::fromLatin1(name)))
            text += QChar(' ') + QString::fromLatin1(name) + QChar('=') + QString::number(value);
    return text;
}

FrequencyPlan computeFrequencyPlan(const FrequencyPlanInput& input, int32_t minSpanMhz, bool shrinkMirroredBand) {
    FrequencyPlan p;
    FrequencyPlanInput in = input;
    p.Clamped = clampFrequencyPlanInput(in);
    p.Lo1Khz = loToKhz(in.Lo1);
    p.Lo2Khz = loToKhz(in.Lo2);
    p.FswapMhz = in.FswapMhz;
    p.BandMinMhz = in.BandMinMhz;
    p.BandMaxMhz = in.BandMaxMhz;

    // Example with band 10700..12750 and span 2: start 12800 becomes 12748; stop 10000 becomes
    // 10702, and since 10702 - 12748 < 2 it then becomes 12750. A band narrower than the span can
    // leave stop above BandMax.
    const int64_t span = minSpanMhz;
    int64_t start = in.RegStartMhz;
    if (start > int64_t(p.BandMaxMhz) - span) start = int64_t(p.BandMaxMhz) - span;
    if (start < p.BandMinMhz) start = p.BandMinMhz;
    int64_t stop = in.RegStopMhz;
    if (stop < int64_t(p.BandMinMhz) + span) stop = int64_t(p.BandMinMhz) + span;
    if (stop > p.BandMaxMhz) stop = p.BandMaxMhz;
    if (stop - start < span) stop = start + span;
    p.RegStartMhz = wrap(start);
    p.RegStopMhz = wrap(stop);

    p.Mirrored = isMirroredPlan(p.Lo2Khz, p.BandMinMhz);
    int64_t shift, lof1, lof2, lofSw, startOffset, stopOffset;
    if (!p.Mirrored) {
        // The X band 7250..7750 with LO 6300 gives a shift of -3450, a library LO of 9750000 kHz
        // and a switch at 11200. The IF stays the same: 7250 - 6300 = 10700 - 9750 = 950.
        shift = p.BandMinMhz - kVirtualBandStartMhz;
        lof1 = p.Lo1Khz - shift * 1000;
        lof2 = p.Lo2Khz - shift * 1000;
        lofSw = p.FswapMhz - shift;
        startOffset = int64_t(p.RegStartMhz) - p.BandMinMhz;
        stopOffset = int64_t(p.RegStopMhz) - p.BandMinMhz;
    } else {
        if (shrinkMirroredBand) {
            p.BandMinMhz = p.RegStartMhz;
            p.BandMaxMhz = p.RegStopMhz;
        }
        // With shrinking, C band 3400..4200 with LO 5150 gives a shift of 14900, library LOs of
        // 9750000 kHz and a virtual range of 10700..11500, with RF 4200 at 10700. The LOs swap
        // places because the inversion reverses their order.
        shift = p.BandMaxMhz + kVirtualBandStartMhz;
        lof1 = shift * 1000 - p.Lo2Khz;
        lof2 = shift * 1000 - p.Lo1Khz;
        lofSw = shift - p.RegStartMhz;
        startOffset = int64_t(p.BandMaxMhz) - p.RegStopMhz;
        stopOffset = int64_t(p.BandMaxMhz) - p.RegStartMhz;
    }
    p.VirtualShiftMhz = wrap(shift);
    p.LibLof1Khz = wrap(lof1);
    p.LibLof2Khz = wrap(lof2);
    p.LibLofSwMhz = wrap(lofSw);
    p.RegStartOffsetMhz = wrap(startOffset);
    p.RegStopOffsetMhz = wrap(stopOffset);
    p.VirtStartMhz = wrap(p.RegStartOffsetMhz + kVirtualBandStartMhz);
    p.VirtStopMhz = wrap(p.RegStopOffsetMhz + kVirtualBandStartMhz);
    const LofArgs tune = p.libraryLofs();
    p.TuneLof1Khz = tune.lof1Khz;
    p.TuneLof2Khz = tune.lof2Khz;
    p.TuneLofSwKhz = tune.lofSwKhz;
    // Expansion is offered only when both tune LOs are equal.
    p.ExpandEnabled = p.TuneLof1Khz == p.TuneLof2Khz;
    return p;
}

FrequencyPlanInput parseFrequencyEdits(const FrequencyEditTexts& texts) {
    FrequencyPlanInput in;
    in.Lo1 = strToIntDef(texts.lo1, 9750);
    in.Lo2 = strToIntDef(texts.lo2, 10600);
    in.FswapMhz = strToIntDef(texts.fswapMhz, 11700);
    in.BandMinMhz = strToIntDef(texts.bandMinMhz, 10700);
    in.BandMaxMhz = strToIntDef(texts.bandMaxMhz, 12750);
    // The registration defaults are the parsed band edges, so an empty Start or Stop edit means
    // the band edge.
    in.RegStartMhz = strToIntDef(texts.regStartMhz, in.BandMinMhz);
    in.RegStopMhz = strToIntDef(texts.regStopMhz, in.BandMaxMhz);
    return in;
}

FrequencyPlan computeFrequencyPlan(FrequencyEditTexts& texts) {
    FrequencyPlanInput in = parseFrequencyEdits(texts);
    // `in` still holds the unclamped values here; computeFrequencyPlan clamped only its own copy.
    const FrequencyPlan p = computeFrequencyPlan(in, 2, true);
    // Values out of range are rewritten clamped, so that the edits and the saved settings hold them.
    clampFrequencyPlanInput(in);
    const std::pair<const char*, QString*> edits[] = {{"FLo1", &texts.lo1},  {"FLo2", &texts.lo2},
                                                      {"Fswp", &texts.fswapMhz}, {"Fmin", &texts.bandMinMhz},
                                                      {"Fmax", &texts.bandMaxMhz}};
    const int32_t values[] = {in.Lo1, in.Lo2, in.FswapMhz, in.BandMinMhz, in.BandMaxMhz};
    for (size_t i = 0; i < std::size(edits); ++i)
        if (p.Clamped.contains(QString::fromLatin1(edits[i].first))) *edits[i].second = QString::number(values[i]);
    texts.regStartMhz = QString::number(p.RegStartMhz);
    texts.regStopMhz = QString::number(p.RegStopMhz);
    // The mirrored plan shrank the band to the registration range, so the band edits follow it.
    if (p.Mirrored) {
        if (in.BandMinMhz != p.RegStartMhz) texts.bandMinMhz = texts.regStartMhz;
        if (in.BandMaxMhz != p.RegStopMhz) texts.bandMaxMhz = texts.regStopMhz;
    }
    return p;
}

FrequencyPlan computeStartupFrequencyPlan(const FrequencyPlanInput& input) {
    // Start-up keeps the stored band and asks for at least 50 MHz of registration range.
    return computeFrequencyPlan(input, 50, false);
}

int32_t virtualFromRfKhz(int32_t rfKhz, int32_t virtualShiftMhz, bool mirrored) {
    const int64_t shiftKhz = int64_t(virtualShiftMhz) * 1000;
    // X band (shift -3450): RF 7500000 kHz gives 10950000. Mirrored C band (shift 14900): RF
    // 4000000 gives 10900000.
    return wrap(mirrored ? shiftKhz - rfKhz : rfKhz - shiftKhz);
}

int32_t rfMhzFromVirtualKhz(int32_t virtualKhz, int32_t virtualShiftMhz, bool mirrored) {
    // kHz are cut to whole MHz before the shift: 10950500 with shift -3450 gives 7500.
    return wrap(mirrored ? int64_t(virtualShiftMhz) - virtualKhz / 1000 : int64_t(virtualShiftMhz) + virtualKhz / 1000);
}

// Rows outside the presets give no texts. Row 0 brings back the stored values, and other rows take
// the registration range from the band edges.
std::optional<FrequencyEditTexts> bandPresetTexts(int row, const FrequencyPlanInput& stored) {
    if (row < 0 || row >= kBandPresetCount) return std::nullopt;
    FrequencyEditTexts t;
    if (row == 0) {
        t.lo1 = QString::number(stored.Lo1);
        t.lo2 = QString::number(stored.Lo2);
        t.fswapMhz = QString::number(stored.FswapMhz);
        t.bandMinMhz = QString::number(stored.BandMinMhz);
        t.bandMaxMhz = QString::number(stored.BandMaxMhz);
        t.regStartMhz = QString::number(stored.RegStartMhz);
        t.regStopMhz = QString::number(stored.RegStopMhz);
        return t;
    }
    const BandPreset& b = bandPresets()[size_t(row)];
    t.bandMinMhz = QString::number(b.FminMhz);
    t.bandMaxMhz = QString::number(b.FmaxMhz);
    t.lo1 = QString::number(b.Lo1Mhz);
    t.lo2 = QString::number(b.Lo2Mhz);
    t.fswapMhz = QString::number(b.FswapMhz);
    t.regStartMhz = t.bandMinMhz;
    t.regStopMhz = t.bandMaxMhz;
    return t;
}

// "12" reads as 12 under both defaults and passes; "12abc" reads as 0 and 1 and is refused. The
// names here differ from the clamp names (LO1 rather than FLo1).
QStringList notNumberPlanFields(const FrequencyEditTexts& texts) {
    const std::pair<const char*, const QString*> edits[] = {
        {"LO1", &texts.lo1},   {"LO2", &texts.lo2},  {"Fswap", &texts.fswapMhz}, {"Fmin", &texts.bandMinMhz},
        {"Fmax", &texts.bandMaxMhz}, {"Start", &texts.regStartMhz}, {"Stop", &texts.regStopMhz}};
    QStringList refused;
    for (const auto& [name, text] : edits)
        // A text is a number when no default shows through: two different defaults give one value. An
        // empty edit stands for its default (the band's edge for the registration range) as before.
        if (!text->trimmed().isEmpty() && strToIntDef(*text, 0) != strToIntDef(*text, 1))
            refused << QString::fromLatin1(name) + QStringLiteral(" \"") + text->trimmed() + QStringLiteral("\"");
    return refused;
}

QString refusedPlanStatus(const QStringList& fields) {
    // Example: [LO1 "x"] gives " Not a number: LO1 "x": the frequency plan in use is kept ".
    return QStringLiteral(" Not a number: ") + fields.join(QStringLiteral(", ")) +
           QStringLiteral(": the frequency plan in use is kept ");
}
