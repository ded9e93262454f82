// Physical-layer scrambling codes of DVB-S2: a gold code n names the x-sequence state reached
// after n steps from the state 1 (the "root" code). Root 1 is gold 0, the unscrambled default.
#pragma once

#include <cstdint>

// The x-sequence register (x^18 + x^7 + 1) one step further.
inline uint32_t plsNextRoot(uint32_t root) { return (((root ^ (root >> 7)) & 1u) << 17) | (root >> 1); }

inline uint32_t plsGoldToRoot(int gold) {
    uint32_t root = 1;
    for (int i = 0; i < gold; ++i) root = plsNextRoot(root);
    return root;
}

// Gold code of a root code; -1 when the root never occurs (0 or beyond 18 bits).
inline int plsRootToGold(int64_t root) {
    if (root <= 0 || root >= (1 << 18)) return -1;
    uint32_t x = 1;
    for (int gold = 0; gold < (1 << 18) - 1; ++gold) {
        if (x == uint32_t(root)) return gold;
        x = plsNextRoot(x);
    }
    return -1;
}
