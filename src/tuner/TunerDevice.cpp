/*
 * Loads the tuner library with dlopen, finds each of its C entry points by name with dlsym, and
 * passes every wrapper call through the resulting table of function pointers. load first unloads
 * any library already held, so one object holds at most one library at a time. A name the library
 * does not export leaves a null pointer, and the wrapper for it returns 0 without calling
 * anything. unload frees the table before closing the handle, and the destructor calls unload, so
 * no pointer outlives the library it came from.
 */
#include "tuner/TunerDevice.h"

#include <dlfcn.h>

// One function pointer per exported call, each typed with decltype of the C declaration so that
// its signature follows the header; all start null and are filled only by load.
struct TunerDevice::Api {
    decltype(&::CheckForDVB) CheckForDVB = nullptr;
    decltype(&::StartDVBEx) StartDVBEx = nullptr;
    decltype(&::StopDVB) StopDVB = nullptr;
    decltype(&::GetCaps) GetCaps = nullptr;
    decltype(&::SetChannelExEx) SetChannelExEx = nullptr;
    decltype(&::GetSignalEx) GetSignalEx = nullptr;
    decltype(&::GetSignalExEx) GetSignalExEx = nullptr;
    decltype(&::SignalInfo) SignalInfo = nullptr;
    decltype(&::RFScan) RFScan = nullptr;
    decltype(&::BLScan) BLScan = nullptr;
    decltype(&::BLScanEx) BLScanEx = nullptr;
    decltype(&::IQScan) IQScan = nullptr;
    decltype(&::PLSSel) PLSSel = nullptr;
    decltype(&::MISSel) MISSel = nullptr;
    decltype(&::SetFilter) SetFilter = nullptr;
    decltype(&::DelFilter) DelFilter = nullptr;
    decltype(&::SendDiseqCmd) SendDiseqCmd = nullptr;
    decltype(&::SimSetTimeSource) SimSetTimeSource = nullptr;
    decltype(&::SimSetTimeAdvance) SimSetTimeAdvance = nullptr;
};

// The object cannot be copied, so this one object owns the handle and closes it here.
TunerDevice::~TunerDevice() { unload(); }

// Returns false only when dlopen fails. A library that lacks some or all of the named functions
// still loads and returns true; the missing calls just fail later.
bool TunerDevice::load(const QString& path) {
    // Drops any earlier library and its table first, so a second load never leaks the first
    // handle.
    unload();
    // RTLD_NOW resolves all of the library's own undefined symbols now, so a missing dependency
    // makes dlopen fail here and not at the first call; RTLD_LOCAL keeps its symbols from
    // resolving references in libraries loaded after it.
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // api_ is still null after the unload above, so after a failed load every wrapper returns
        // 0.
        error_ = QString::fromLocal8Bit(dlerror());
        return false;
    }
    // The table exists only while a handle is open.
    api_ = new Api;
    // Casts the void pointer from dlsym to the exact pointer type of the field it writes; a name
    // that is not exported gives null.
    auto bind = [this](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle_, name));
    };
    bind(api_->CheckForDVB, "CheckForDVB");
    bind(api_->StartDVBEx, "StartDVBEx");
    bind(api_->StopDVB, "StopDVB");
    bind(api_->GetCaps, "GetCaps");
    bind(api_->SetChannelExEx, "SetChannelExEx");
    bind(api_->GetSignalEx, "GetSignalEx");
    bind(api_->GetSignalExEx, "GetSignalExEx");
    bind(api_->SignalInfo, "SignalInfo");
    bind(api_->RFScan, "RFScan");
    bind(api_->BLScan, "BLScan");
    bind(api_->BLScanEx, "BLScanEx");
    bind(api_->IQScan, "IQScan");
    bind(api_->PLSSel, "PLSSel");
    bind(api_->MISSel, "MISSel");
    bind(api_->SetFilter, "SetFilter");
    bind(api_->DelFilter, "DelFilter");
    bind(api_->SendDiseqCmd, "SendDiseqCmd");
    bind(api_->SimSetTimeSource, "SimSetTimeSource");
    bind(api_->SimSetTimeAdvance, "SimSetTimeAdvance");
    // Cleared only on success, so lastError keeps the last dlopen failure until a later load
    // works.
    error_.clear();
    return true;
}

// Frees the table before dlclose so that no pointer into the closed library remains; a second call
// finds both null and does nothing.
void TunerDevice::unload() {
    delete api_;
    api_ = nullptr;
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

// A call through a function that is not there fails (returns 0).
#define TUNER_CALL(name, ...) return (api_ && api_->name) ? api_->name(__VA_ARGS__) : 0

// Each wrapper from here on returns 0 when no library is loaded or the function was not exported,
// and otherwise returns the library's own result unchanged.
int32_t TunerDevice::CheckForDVB() { TUNER_CALL(CheckForDVB); }
int32_t TunerDevice::StartDVBEx(int32_t device) { TUNER_CALL(StartDVBEx, device); }
int32_t TunerDevice::StopDVB() { TUNER_CALL(StopDVB); }
int32_t TunerDevice::GetCaps() { TUNER_CALL(GetCaps); }
int32_t TunerDevice::SetChannelExEx(int32_t freqKhz, int32_t symbolRateSps, int32_t polarization, int32_t lof1Khz,
                                     int32_t lof2Khz, int32_t lofSwitchKhz) {
    // The library's call takes eleven arguments: the 0 after the polarization and the last four
    // zeros fill positions this wrapper does not expose.
    TUNER_CALL(SetChannelExEx, freqKhz, symbolRateSps, polarization, 0, lof1Khz, lof2Khz, lofSwitchKhz, 0, 0, 0, 0);
}
int32_t TunerDevice::GetSignalEx(float* snrDb, float* ber) { TUNER_CALL(GetSignalEx, snrDb, ber); }
int32_t TunerDevice::GetSignalExEx(uint8_t* locked, uint8_t* qualityPercent, int32_t* levelDbm, float* snrDb,
                                    float* ber) {
    TUNER_CALL(GetSignalExEx, locked, qualityPercent, levelDbm, snrDb, ber);
}
int32_t TunerDevice::SignalInfo(SignalInfoRec* record) { TUNER_CALL(SignalInfo, record); }
int32_t TunerDevice::RFScan(int32_t freqKhz, int32_t polarization, int32_t lof1Khz, int32_t lof2Khz,
                             int32_t lofSwitchKhz, double* levelDbm) {
    TUNER_CALL(RFScan, freqKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, levelDbm);
}
int32_t TunerDevice::BLScan(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                             int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, SignalInfoRec* record) {
    TUNER_CALL(BLScan, freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, record);
}
int32_t TunerDevice::BLScanEx(int32_t freqKhz, int32_t searchBandKhz, int32_t polarization, int32_t lof1Khz,
                               int32_t lof2Khz, int32_t lofSwitchKhz, int32_t rateSps, int32_t selector,
                               SignalInfoRec* record) {
    TUNER_CALL(BLScanEx, freqKhz, searchBandKhz, polarization, lof1Khz, lof2Khz, lofSwitchKhz, rateSps, selector,
               record);
}
int32_t TunerDevice::IQScan(int32_t inputPoint, uint8_t* samples, int32_t count) {
    TUNER_CALL(IQScan, inputPoint, samples, count);
}
int32_t TunerDevice::PLSSel(uint8_t mode, int32_t code) { TUNER_CALL(PLSSel, mode, code); }
int32_t TunerDevice::MISSel(int32_t enable, uint8_t streamId, uint8_t mask) {
    TUNER_CALL(MISSel, enable, streamId, mask);
}
int32_t TunerDevice::SetFilter(int32_t pid, StreamCallback callback, int32_t reserved0, int32_t reserved1,
                                int32_t* handle) {
    TUNER_CALL(SetFilter, pid, callback, reserved0, reserved1, handle);
}
int32_t TunerDevice::DelFilter(int32_t handle) { TUNER_CALL(DelFilter, handle); }
int32_t TunerDevice::SendDiseqCmd(const uint8_t* message, int32_t length) {
    TUNER_CALL(SendDiseqCmd, message, length);
}
#undef TUNER_CALL

// The BER is read and dropped. A result of 0 gives nullopt; on success the SNR is whatever the
// library wrote, or 0 if it wrote nothing.
std::optional<float> TunerDevice::signalSnr() {
    float snr = 0, ber = 0;
    if (GetSignalEx(&snr, &ber) == 0) return std::nullopt;
    return snr;
}

// Written out rather than through the macro because the call returns nothing: when the library
// lacks it, nothing happens.
void TunerDevice::setTimeSource(int64_t (*nowMs)()) {
    if (api_ && api_->SimSetTimeSource) api_->SimSetTimeSource(nowMs);
}

// Same rule as setTimeSource: called only when the library exports it.
void TunerDevice::setTimeAdvance(void (*advanceMs)(int64_t)) {
    if (api_ && api_->SimSetTimeAdvance) api_->SimSetTimeAdvance(advanceMs);
}
