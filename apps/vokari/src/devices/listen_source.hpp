#pragma once
// Where the other side's audio comes from, its settings key and label, and where the audio
// host program lives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "records/device_choices.hpp"

namespace vokari::devices {

std::string listen_source_key(const ListenSource& source);

// The audio host's file name beside the program.
extern const char* const kAudioHostFileName;

// The audio host beside the program (or one folder up from a "deps" folder); `override_path`
// is the development builds' VOKARI_AUDIO_HOST.
std::filesystem::path audio_host_path_from(const std::optional<std::string>& override_path,
                                           const std::optional<std::filesystem::path>& program_path);
std::filesystem::path audio_host_path();

}  // namespace vokari::devices
