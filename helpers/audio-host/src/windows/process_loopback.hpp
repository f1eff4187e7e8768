#pragma once
// Process-loopback activation, as Windows documents it (audioclientactivationparams.h), which
// mingw-w64 10's headers do not declare.
#include <windows.h>

#include <cstdint>

namespace vokari::audio_host::loopback {

enum ActivationType : std::int32_t {
    kActivationTypeDefault = 0,
    kActivationTypeProcessLoopback = 1,
};

enum LoopbackMode : std::int32_t {
    kIncludeTargetProcessTree = 0,
    kExcludeTargetProcessTree = 1,
};

struct ProcessLoopbackParams {
    DWORD target_process_id;
    LoopbackMode loopback_mode;
};

struct ActivationParams {
    ActivationType activation_type;
    ProcessLoopbackParams process_loopback;
};
static_assert(sizeof(ActivationParams) == 12, "AUDIOCLIENT_ACTIVATION_PARAMS is 12 bytes");

// The virtual device that ActivateAudioInterfaceAsync opens for a process loopback.
inline constexpr wchar_t kDevice[] = L"VAD\\Process_Loopback";

}  // namespace vokari::audio_host::loopback
