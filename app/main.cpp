// Process entry of the player. Everything happens in run_player; this only
// turns an escaping exception into a message and exit status 1, so that a
// failure never ends in an abort or a core dump. A runtime error of the
// story names its ink line when the story's source positions lie next to
// the story file.
#include <exception>
#include <iostream>

#include "app/player.h"
#include "runtime/failure_report.h"

int main() {
    try {
        return app::run_player();
    } catch (const std::exception& error) {
        std::cerr << ink::runtime::failure_report(error, app::kStoryFile) << std::endl;
    } catch (...) {
        std::cerr << "error: unknown failure" << std::endl;
    }
    return 1;
}
