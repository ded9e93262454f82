// The DVB-S2 roll-off as the tuner library reports it.
#pragma once

#include <cstdint>

// The roll-off factor of the library's roll-off code: 1 = 0.35, 2 = 0.25, 3 = 0.20, 4 = 0.15,
// 5 = 0.10, 6 = 0.05; any other code (DVB-S, unknown) is taken as 0.35.
inline double rollOffFactor(int32_t code) {
    switch (code) {
    case 1: return 0.35;
    case 2: return 0.25;
    case 3: return 0.2;
    case 4: return 0.15;
    case 5: return 0.1;
    case 6: return 0.05;
    default: return 0.35;
    }
}
