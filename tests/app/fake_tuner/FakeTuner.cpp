// A tuner library for tests: two devices, capability value 2057, and a record of the calls made.
// It lacks most functions on purpose (a missing function must count as a failed call); RFScan and
// GetSignalEx report readings a test sets, also ones that are not numbers.
#include <cstdio>
#include <string>

#include "StreamReaderApi.h"

namespace {
std::string calls;
double rfLevel = -45.5;
float snr = 9.5f;
}

extern "C" {
SR_API int32_t CheckForDVB(void) {
    calls += "CheckForDVB;";
    FILE* log = std::fopen("StreamReader.log", "w");
    if (!log) return 0;
    std::fputs("fake tuner log\r\nDevice 0\r\nName:First card\r\nx\r\ny\r\nDevice 3\r\nName:Third card\r\nx\r\ny\r\n",
               log);
    std::fclose(log);
    return 1;
}
SR_API int32_t StartDVBEx(int32_t device) {
    calls += "StartDVBEx(" + std::to_string(device) + ");";
    return 1;
}
SR_API int32_t StopDVB(void) {
    calls += "StopDVB;";
    return 1;
}
SR_API int32_t GetCaps(void) { return 2057; }
SR_API int32_t RFScan(int32_t, int32_t, int32_t, int32_t, int32_t, double* level) {
    *level = rfLevel;
    return 1;
}
SR_API int32_t GetSignalEx(float* snrDb, float* ber) {
    *snrDb = snr;
    *ber = 0;
    return 1;
}
// The readings the two calls above report (a driver may report NaN or -inf).
SR_API void FakeTunerSetReadings(double levelDbm, float snrDb) {
    rfLevel = levelDbm;
    snr = snrDb;
}
SR_API const char* FakeTunerCalls(void) { return calls.c_str(); }
SR_API void FakeTunerReset(void) { calls.clear(); }
}
