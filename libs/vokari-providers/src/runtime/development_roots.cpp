// The local test CA of a development build (VOKARI_DEV_SERVICE): the file that
// VOKARI_DEV_TRUST_PEM names (the journey test's program, scripts/run-local.sh). Release builds
// never read the variable and return nothing.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "vokari/providers/runtime.hpp"

namespace vokari::providers::runtime {

std::string development_roots_pem() {
#ifdef VOKARI_DEV_SERVICE
    const char* path = std::getenv("VOKARI_DEV_TRUST_PEM");
    if (!path || !*path) return {};
    // Read at each use: the fake services may write their CA after the program started.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
#else
    return {};
#endif
}

}  // namespace vokari::providers::runtime
