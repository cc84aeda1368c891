/*
 * Holds the process-wide drawable size and density override from which density and dpi are
 * computed on each call.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace kubrin {

namespace {
int sWidth = 540;
int sHeight = 960;
float sDensityOverride = 0.0f;
}  // namespace

int Screen::Width() { return sWidth; }
int Screen::Height() { return sHeight; }
// The short side: a phone turned to landscape keeps its density.
float Screen::Density() {
    // At the default 540 x 960 this is 540 / 360 = 1.5, so Dpi gives 240.
    return sDensityOverride > 0 ? sDensityOverride : float(std::min(sWidth, sHeight)) / kDensityUnitsAcross;
}
float Screen::Dpi() { return Density() * 160.0f; }

void Screen::SetSize(int width, int height) {
    // A zero or negative side is ignored and keeps its previous value.
    if (width > 0) sWidth = width;
    if (height > 0) sHeight = height;
}

void Screen::SetDensityOverride(float density) { sDensityOverride = density > 0 ? density : 0.0f; }

void Screen::Reset() {
    sWidth = 540;
    sHeight = 960;
    sDensityOverride = 0.0f;
}

}  // namespace kubrin
