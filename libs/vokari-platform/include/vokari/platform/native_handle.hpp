#pragma once
// One owned handle of the system: a file descriptor on Linux, a HANDLE on Windows. It is closed
// exactly once, when released or replaced; moving hands it on.
#include <cstdint>
#include <utility>

namespace vokari::platform {

class NativeHandle {
public:
    using Value = std::intptr_t;
    // Both systems' "no handle" (-1 is also Windows' INVALID_HANDLE_VALUE).
    static constexpr Value kNone = -1;

    NativeHandle() = default;
    explicit NativeHandle(Value value) : value_(value) {}
    NativeHandle(NativeHandle&& other) noexcept : value_(other.release()) {}
    NativeHandle& operator=(NativeHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    NativeHandle(const NativeHandle&) = delete;
    NativeHandle& operator=(const NativeHandle&) = delete;
    ~NativeHandle() { reset(); }

    Value get() const { return value_; }
    bool is_open() const { return value_ != kNone; }
    // Gives the handle up without closing it.
    Value release() { return std::exchange(value_, kNone); }
    // Closes the handle held, if any, and holds `value` instead.
    void reset(Value value = kNone);

private:
    Value value_ = kNone;
};

}  // namespace vokari::platform
