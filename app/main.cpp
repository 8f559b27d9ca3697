// Process entry of the player. Everything happens in run_player; this only
// turns an escaping exception into a message and exit status 1, so that a
// failure never ends in an abort or a core dump.
#include <exception>
#include <iostream>

#include "app/player.h"

int main() {
    try {
        return app::run_player();
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "error: unknown failure" << std::endl;
    }
    return 1;
}
