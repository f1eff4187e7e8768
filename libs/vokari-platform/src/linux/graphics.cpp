#include "vokari/platform/graphics.hpp"

#include <filesystem>
#include <system_error>

namespace vokari::platform {

// A GPU the desktop can draw with shows as a DRM render node; without one Mesa falls back to
// llvmpipe, which emulates GL on the processor.
bool gpu_present() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace vokari::platform
