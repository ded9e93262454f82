// The visible span of the spectrum window (whole MHz, as the view edits hold it) and how zooming and
// panning move it: never outside the band, never narrower than kMinSpanMhz.
#pragma once

#include <cstdint>

constexpr int32_t kMinSpanMhz = 4;

struct ViewSpan {
    int32_t FromMhz = 10700, ToMhz = 12750;
    int32_t width() const { return ToMhz - FromMhz; }
    bool operator==(const ViewSpan&) const = default;
};

// The span moved into the band, at least kMinSpanMhz wide (or the whole band when that is narrower).
ViewSpan clampedSpan(ViewSpan span, ViewSpan band);
// The wheel: the span scaled by `factor` (below 1 zooms in) with the frequency under the cursor
// staying where it is.
ViewSpan zoomedAround(ViewSpan span, double aroundMhz, double factor, ViewSpan band);
// A span dragged out between two frequencies (either order).
ViewSpan spanBetween(double aMhz, double bMhz, ViewSpan band);
// The span moved by deltaMhz, its width kept.
ViewSpan panned(ViewSpan span, double deltaMhz, ViewSpan band);
