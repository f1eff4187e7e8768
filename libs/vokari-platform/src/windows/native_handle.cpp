#include "vokari/platform/native_handle.hpp"

#include <windows.h>

namespace vokari::platform {

void NativeHandle::reset(Value value) {
    // Some calls answer "no handle" with a null one.
    if (value_ != kNone && value_ != 0) CloseHandle(reinterpret_cast<HANDLE>(value_));
    value_ = value;
}

}  // namespace vokari::platform
