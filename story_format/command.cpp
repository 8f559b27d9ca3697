/*
 * Renders an instruction's flag byte as text by scanning flag_table.
 */
#include "story_format/command.h"

#include <ostream>

namespace ink::story_format {

void write_flag_names(std::ostream& out, std::uint8_t flags) {
    if (flags == 0) {
        out << "NO_FLAGS";
        return;
    }
    bool first = true;
    for (const FlagInfo& info : flag_table) {
        // Names sharing a bit are all printed: 16 gives one, 1 gives six.
        if (info.name.empty() || !has_flag(flags, info.flag)) continue;
        if (!first) out << " | ";
        out << info.name;
        first = false;
    }
}

}  // namespace ink::story_format
