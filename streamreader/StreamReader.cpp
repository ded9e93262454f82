// Minimal tuner library: lists its devices, starts and stops them and reports capability bits.
// Every other call fails (returns 0). The simulated sky replaces the rest.
#include <cstdio>

#include "StreamReaderApi.h"

namespace {
struct DeviceInfo {
    const char* name;
    int32_t caps;
};
// Capability bits: SIGNALEX 8, DISEQC10 32, DISEQC1X 64, RFSCAN 256, BLSCAN 512, IQSCAN 1024,
// MISSEL 2048, SIGINFO 8192, PLSSEL 262144.
const DeviceInfo devices[] = {
    {"Skalvion SkyTuner S2X", 8 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 8192 | 16384 | 65536 | 131072 | 262144},
    {"Skalvion SkyTuner S2 Lite", 8 | 32 | 64 | 256 | 512 | 8192},
};
int startedDevice = -1;
}  // namespace

extern "C" {

SR_API int32_t CheckForDVB(void) {
    FILE* log = std::fopen("StreamReader.log", "w");
    if (!log) return 0;
    for (int i = 0; i < 2; ++i)
        std::fprintf(log, "Device %d\r\n  Name: %s\r\n  Bus: simulated\r\n  Status: ready\r\n", i, devices[i].name);
    std::fclose(log);
    return 2;
}

SR_API int32_t StartDVBEx(int32_t device) {
    if (device < 0 || device >= 2) return 0;
    startedDevice = device;
    return 1;
}

SR_API int32_t StopDVB(void) {
    startedDevice = -1;
    return 1;
}

SR_API int32_t GetCaps(void) { return startedDevice >= 0 ? devices[startedDevice].caps : 0; }

SR_API int32_t SetChannelExEx(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, int32_t) { return 0; }
SR_API int32_t GetSignalEx(float*, float*) { return 0; }
SR_API int32_t GetSignalExEx(uint8_t*, uint8_t*, int32_t*, float*, float*) { return 0; }
SR_API int32_t SignalInfo(SignalInfoRec*) { return 0; }
SR_API int32_t RFScan(int32_t, int32_t, int32_t, int32_t, int32_t, double*) { return 0; }
SR_API int32_t BLScan(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, SignalInfoRec*) { return 0; }
SR_API int32_t BLScanEx(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, SignalInfoRec*) {
    return 0;
}
SR_API int32_t IQScan(int32_t, uint8_t*, int32_t) { return 0; }
SR_API int32_t PLSSel(uint8_t, int32_t) { return 0; }
SR_API int32_t MISSel(int32_t, uint8_t, uint8_t) { return 0; }
SR_API int32_t SetFilter(int32_t, StreamCallback, int32_t, int32_t, int32_t*) { return 0; }
SR_API int32_t DelFilter(int32_t) { return 0; }
SR_API int32_t SendDiseqCmd(const uint8_t*, int32_t) { return 0; }
SR_API void SimSetTimeSource(int64_t (*)(void)) {}

}  // extern "C"
