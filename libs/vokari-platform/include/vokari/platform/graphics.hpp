#pragma once
// Whether a graphics processor can draw the window, or only a GL emulated on the processor.

namespace vokari::platform {

bool gpu_present();

}  // namespace vokari::platform
