// Fuzz harness: the simulated sky's scenario file (Sky.ini).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream err;
    (void)parseScenario(in, "Sky.ini", err);
    return 0;
}
