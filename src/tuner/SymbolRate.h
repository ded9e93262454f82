// The one symbol-rate rounding of Get Lock and the blind scan.
#pragma once

#include <cstdint>

// Symbol rate in kS/s as a lock reports it: +1.4 kS/s and truncated (demodulators read a little low),
// then snapped to a whole 1000, 100 or 10 kS/s when within a few units of it. "TBS-6983" cards
// report 0.02 % low: they are scaled instead.
int32_t roundedSymbolRateKs(int32_t symbolRateSps, bool tbs6983);
// The snapping step alone, on a rate in kS/s.
int32_t snapSymbolRateKs(int32_t rateKs);
