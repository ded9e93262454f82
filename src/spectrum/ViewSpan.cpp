#include "spectrum/ViewSpan.h"

#include <algorithm>
#include <cmath>

ViewSpan clampedSpan(ViewSpan s, ViewSpan band) {
    if (band.ToMhz < band.FromMhz) std::swap(band.FromMhz, band.ToMhz);
    if (s.ToMhz < s.FromMhz) std::swap(s.FromMhz, s.ToMhz);
    if (band.width() <= kMinSpanMhz) return band;
    int32_t w = std::clamp(s.width(), kMinSpanMhz, band.width());
    // Grow a too narrow span about its middle.
    const int32_t mid = s.FromMhz + s.width() / 2;
    int32_t from = s.width() == w ? s.FromMhz : mid - w / 2;
    from = std::clamp(from, band.FromMhz, band.ToMhz - w);
    return {from, from + w};
}

ViewSpan zoomedAround(ViewSpan s, double aroundMhz, double factor, ViewSpan band) {
    const double w = std::max(double(s.width()), 1.0);
    const double t = std::clamp((aroundMhz - s.FromMhz) / w, 0.0, 1.0);
    const int32_t nw = std::max(kMinSpanMhz, int32_t(std::lround(w * factor)));
    // Zooming in always narrows the span by at least a MHz, zooming out widens it by one.
    const int32_t width = factor < 1 ? std::min(nw, s.width() - 1) : std::max(nw, s.width() + 1);
    const int32_t from = int32_t(std::lround(aroundMhz - t * width));
    return clampedSpan({from, from + std::max(width, kMinSpanMhz)}, band);
}

ViewSpan spanBetween(double aMhz, double bMhz, ViewSpan band) {
    // The part of the dragged span inside the band.
    const double lo = std::max(std::min(aMhz, bMhz), double(std::min(band.FromMhz, band.ToMhz)));
    const double hi = std::min(std::max(aMhz, bMhz), double(std::max(band.FromMhz, band.ToMhz)));
    return clampedSpan({int32_t(std::floor(lo)), int32_t(std::ceil(hi))}, band);
}

ViewSpan panned(ViewSpan s, double deltaMhz, ViewSpan band) {
    const int32_t d = int32_t(std::lround(deltaMhz));
    return clampedSpan({s.FromMhz + d, s.ToMhz + d}, band);
}
