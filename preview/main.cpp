// fernhollow-preview: the player's window playing an ink story from its
// sources, compiled again whenever they change (preview/preview.h).
//
// Exit status 0 when the window is closed; 1 after a bad command line (with
// the usage line) or when the window cannot be opened ("error: " and the
// message). Errors of the story itself are shown in the window instead.
#include <exception>
#include <iostream>
#include <span>

#include "preview/preview.h"
#include "preview/preview_options.h"

int main(int argc, char** argv) {
    try {
        preview::PreviewOptions options = preview::parse_preview_options(
            std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
        if (options.help) {
            std::cout << preview::kPreviewUsage << '\n';
            return 0;
        }
        return preview::run_preview(std::move(options));
    } catch (const preview::UsageError& error) {
        std::cerr << "fernhollow-preview: " << error.what() << '\n' << preview::kPreviewUsage << '\n';
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "error: unknown failure" << std::endl;
    }
    return 1;
}
