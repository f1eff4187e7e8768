#include "vokari/platform/graphics.hpp"

namespace vokari::platform {

// Direct3D picks its own software rasterizer where no adapter draws; the default renderer stays.
bool gpu_present() { return true; }

}  // namespace vokari::platform
