// The sample paragraph: one fixed sentence of story prose, typeset once at
// start with the story view's typesetter and drawn under every choice at
// (670, 500). It never changes.
#pragma once

#include "typeset/Typesetter.h"
#include "view/Paragraph.h"

namespace app {

// 69 bytes of plain ASCII ending with a full stop.
inline constexpr const char* kSampleSentence = "Mist gathered in the hollow as the last lanterns of autumn went dark.";

Paragraph make_sample_paragraph(const typeset::Typesetter& typesetter, float line_width, float font_size);

}  // namespace app
