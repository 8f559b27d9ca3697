// fernhollow-typeset: shows how paragraphs will be set in the player.
//
//   fernhollow-typeset --font F --dictionary D [--width W] [--size S]
//
// Reads paragraphs from standard input, one per line, typesets each with the
// font F (TrueType, measured as the player loads it) and the hyphenation
// dictionary D at line width W (default 400, the player's) and font size S
// (default 14), and prints each as it will be drawn: one output line per
// drawn line, its drawn width (where its last glyph ends, two decimals) and
// its text, words separated by one space and an added hyphen where a line
// breaks inside a word; then a blank line. An empty input line is a
// paragraph with nothing to draw: just the blank line.
//
// Exit status 0 when the input is used up; 1 after a bad command line (with
// the usage line on standard error) or a font or dictionary that cannot be
// loaded ("error: " and the reason).

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/font_glyphs.h"
#include "typeset/DrawnLines.h"
#include "typeset/Typesetter.h"

namespace {

constexpr const char* usage = "usage: fernhollow-typeset --font F --dictionary D [--width W] [--size S]";

class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct options {
    std::string font_path;
    std::string dictionary_path;
    float width = 400.0f;
    float size = 14.0f;
};

float positive_number(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    float value = 0.0f;
    try {
        value = std::stof(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value) || value <= 0.0f) {
        throw usage_error(std::string(option) + " needs a positive number, not \"" + text + "\"");
    }
    return value;
}

options parse_options(std::span<const char* const> arguments) {
    options parsed;
    bool font = false;
    bool dictionary = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option != "--font" && option != "--dictionary" && option != "--width" && option != "--size") {
            throw usage_error("unknown argument \"" + std::string(option) + "\"");
        }
        if (i + 1 == arguments.size()) throw usage_error(std::string(option) + " needs a value");
        const std::string value = arguments[++i];
        if (option == "--font") {
            parsed.font_path = value;
            font = true;
        } else if (option == "--dictionary") {
            parsed.dictionary_path = value;
            dictionary = true;
        } else if (option == "--width") {
            parsed.width = positive_number(option, value);
        } else {
            parsed.size = positive_number(option, value);
        }
    }
    if (!font) throw usage_error("--font is required");
    if (!dictionary) throw usage_error("--dictionary is required");
    return parsed;
}

// The bytes of a fragment, then the hyphen the drawing adds, if any.
void append_piece(std::string& text, std::string_view trimmed, const typeset::Fragment& fragment, bool hyphen) {
    text.append(trimmed.substr(static_cast<std::size_t>(fragment.first),
                               static_cast<std::size_t>(fragment.last - fragment.first + 1)));
    if (hyphen) text += '-';
}

void print_paragraph(const typeset::Typesetter& typesetter, const options& options, const std::string& paragraph) {
    const auto layout = typesetter.typeset(paragraph, options.width, options.size);
    const std::string_view trimmed = typeset::trim_paragraph(paragraph);
    const auto lines = typeset::drawn_lines(layout, options.width, options.size, typesetter.hyphen_width(options.size));
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t p = 0; p < line.pieces.size(); ++p) {
            const auto& piece = line.pieces[p];
            const auto& fragment = layout.fragments[static_cast<std::size_t>(piece.fragment)];
            if (p > 0 && !layout.fragments[static_cast<std::size_t>(piece.fragment) - 1].hyphenated) text += ' ';
            append_piece(text, trimmed, fragment, piece.adds_hyphen);
        }
        char width[32];
        std::snprintf(width, sizeof width, "%8.2f", static_cast<double>(line.width));
        std::cout << width << "  " << text << '\n';
    }
    std::cout << '\n';
}

void run(const options& options) {
    const auto glyphs = std::make_shared<const fernhollow::tools::font_glyphs>(options.font_path);
    auto dictionary = typeset::read_hyphen_dictionary(options.dictionary_path);
    const typeset::Typesetter typesetter(std::shared_ptr<const Font>(glyphs, &glyphs->font()), std::move(dictionary));
    std::string paragraph;
    while (std::getline(std::cin, paragraph)) print_paragraph(typesetter, options, paragraph);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        run(parse_options(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0))));
        return 0;
    } catch (const usage_error& e) {
        std::cerr << "fernhollow-typeset: " << e.what() << '\n' << usage << '\n';
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "error: " << e.what() << '\n';
    }
    return 1;
}
