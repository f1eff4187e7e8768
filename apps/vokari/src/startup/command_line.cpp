/*
 * Compares each argument after the program's name as a whole, so "--hifi-setup=1" does not match
 * "--hifi-setup"; null entries are skipped.
 */
#include "startup/command_line.hpp"

#include <string_view>

namespace vokari::wiring {

bool has_switch(int argc, const char* const* argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::string_view(argv[i]) == name) return true;
    }
    return false;
}

}  // namespace vokari::wiring
