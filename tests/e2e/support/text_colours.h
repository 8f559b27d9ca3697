// The colours of the player's text as a screenshot shows them over the dark
// panel (20, 20, 20), at any glyph coverage: white story text and orange
// choices.
#pragma once

#include "support/screenshot.h"

namespace e2e {

inline bool is_white_text(Rgb colour) {
    return colour.r > 120 && colour.g > 120 && colour.b > 120;
}

// Orange (255, 161, 0) blended over the panel.
inline bool is_orange_text(Rgb colour) {
    return colour.r > 90 && colour.g > colour.b + 25 && colour.r > colour.g + 25;
}

}  // namespace e2e
