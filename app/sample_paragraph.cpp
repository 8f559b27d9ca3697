/*
 * Fills a Paragraph with the fixed sentence and its layout for the given width and font size.
 */
#include "app/sample_paragraph.h"

namespace app {

Paragraph make_sample_paragraph(const typeset::Typesetter& typesetter, float line_width, float font_size) {
    Paragraph sample;
    sample.text = kSampleSentence;
    sample.layout = typesetter.typeset(sample.text, line_width, font_size);
    return sample;
}

}  // namespace app
