// The local test CA of a development build: only a build that names the file (the journey test's
// program, scripts/run-local.sh) reads it. Release builds return nothing.
#include <fstream>
#include <sstream>
#include <string>

#include "vokari/providers/runtime.hpp"

namespace vokari::providers::runtime {

std::string development_roots_pem() {
#ifdef VOKARI_DEV_TRUST_PEM
    // Read at each use: the fake services write their CA before the program connects.
    std::ifstream in(VOKARI_DEV_TRUST_PEM, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
#else
    return {};
#endif
}

}  // namespace vokari::providers::runtime
