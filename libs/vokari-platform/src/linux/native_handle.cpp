#include "vokari/platform/native_handle.hpp"

#include <unistd.h>

namespace vokari::platform {

void NativeHandle::reset(Value value) {
    // The descriptor is gone even when close reports an error: it is never closed twice.
    if (value_ >= 0) ::close(static_cast<int>(value_));
    value_ = value;
}

}  // namespace vokari::platform
