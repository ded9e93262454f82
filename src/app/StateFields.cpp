#include "app/StateFields.h"

#include <QHash>
#include <functional>

#include "app/SharedState.h"

namespace {
QString text(int32_t v) { return QString::number(v); }
QString text(bool v) { return v ? "1" : "0"; }
QString text(float v) { return QString::number(double(v), 'g', 9); }
QString text(double v) { return QString::number(v, 'g', 15); }
QString text(const QString& v) { return v; }

using Getter = std::function<QString(const SharedState&)>;

const QHash<QString, Getter>& getters() {
#define FIELD(name) {#name, [](const SharedState& s) { return text(s.name); }}
    static const QHash<QString, Getter> table = {
        FIELD(SatPosition), FIELD(SatCode), FIELD(SatName), FIELD(SatFolder), FIELD(SatTag), FIELD(SatDateTag),
        FIELD(SatIniPath), FIELD(TransponderListPath), FIELD(Lo1Khz), FIELD(Lo2Khz), FIELD(FswapMhz),
        FIELD(BandMinMhz), FIELD(BandMaxMhz), FIELD(RegStartMhz), FIELD(RegStopMhz), FIELD(VirtualShiftMhz),
        FIELD(LibLof1Khz), FIELD(LibLof2Khz), FIELD(LibLofSwMhz), FIELD(VirtStartMhz), FIELD(VirtStopMhz),
        FIELD(RegStartOffsetMhz), FIELD(RegStopOffsetMhz), FIELD(PlanMirrored), FIELD(ExpandRxBand), FIELD(TransponderFreqKhz),
        FIELD(TunedFreq), FIELD(TuneFreqKhz), FIELD(TuneLof1Khz), FIELD(TuneLof2Khz), FIELD(TuneLofSwKhz),
        FIELD(SymbolRateSps), FIELD(Polarization), FIELD(ModulationSel), FIELD(PlsMode), FIELD(PlsCode),
        FIELD(FreqTag), FIELD(SignalSnr), FIELD(SignalBer), FIELD(RfLevelDbm), FIELD(NoiseLevelDbm),
        FIELD(RfScale), FIELD(LnbNoiseFigure), FIELD(MaxSnr), FIELD(MaxRfDbm), FIELD(DeviceIndex),
        FIELD(DeviceStarted), FIELD(DeviceCaps), FIELD(DeviceName), FIELD(VersionText), FIELD(DiseqcLen),
        FIELD(TransponderCount), FIELD(FoundCountV), FIELD(FoundCountH), FIELD(StopFlag), FIELD(ScanStopFlag), FIELD(ScanJumpKhz),
        FIELD(DynStopFlag), FIELD(ProgramDir), FIELD(ExeFullName), FIELD(TsFileName), FIELD(TopSpectr),
        FIELD(LeftSpectr), FIELD(HeightSpectr), FIELD(WidthSpectr), FIELD(TopFeedReport), FIELD(LeftFeedReport),
        FIELD(TopTransponder), FIELD(LeftTransponder), FIELD(HeightTransponder), FIELD(TopTablo),
        FIELD(LeftTablo), FIELD(WidthTablo), FIELD(S2XScale), FIELD(S2XShift), FIELD(StepsPerDegree),
        FIELD(FineTuneStepDeg), FIELD(BeamStepDeg), FIELD(Nmemory), FIELD(ThresholdDb), FIELD(StatusLine),
        FIELD(RequiredEsNo), FIELD(RoundedSrKs), FIELD(LastFec), FIELD(LastModulation), FIELD(ScanBandKhz),
        FIELD(ScanStepArg), FIELD(LockText), FIELD(LevelPercent),
        {"DiseqcCmd",
         [](const SharedState& s) {
             QStringList bytes;
             for (int i = 0; i < s.DiseqcLen && i < int(s.DiseqcCmd.size()); ++i)
                 bytes << QString("%1").arg(s.DiseqcCmd[i], 2, 16, QChar('0')).toUpper();
             return bytes.join(' ');
         }},
    };
#undef FIELD
    return table;
}
}  // namespace

std::optional<QString> stateFieldText(const SharedState& state, const QString& name) {
    const auto it = getters().constFind(name);
    if (it == getters().constEnd()) return std::nullopt;
    return (*it)(state);
}
