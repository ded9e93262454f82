// Fuzz harness: the settings file as the program reads it at start, and the frequency plan it gives.
#include <cstddef>
#include <cstdint>

#include "config/FrequencyPlan.h"
#include "config/IniFile.h"
#include "config/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Settings s = readSettings(ini);
    const FrequencyPlan plan = computeStartupFrequencyPlan(frequencyPlanInput(s));
    (void)plan;
    // What the program writes back must read again.
    IniFile out;
    writeSettings(s, {}, out);
    IniFile again;
    again.parse(out.toBytes());
    (void)readSettings(again);
    return 0;
}
