#pragma once
// The endpoint ids of the two virtual cables, and the four Qwen meeting languages, as nested
// tables of settings.toml.
#include <string>

#include "settings/toml_io.hpp"
#include "vokari/api/language_direction.hpp"

namespace vokari {

struct WindowsAudioRoutes {
    std::string speak_render_id;
    std::string speak_capture_id;
    std::string listen_render_id;
    std::string listen_capture_id;
    bool operator==(const WindowsAudioRoutes&) const = default;
    // No endpoint chosen for either cable.
    bool empty() const;

    toml_io::Table serialize() const;
    // Missing keys read as empty ids; other keys are skipped.
    static Result<WindowsAudioRoutes> deserialize(const toml_io::RecordReader& r);
};

struct QwenMeetingLanguages {
    std::string speak_input = "zh";
    std::string speak_output = "en";
    std::string listen_input = "en";
    std::string listen_output = "zh";
    bool operator==(const QwenMeetingLanguages&) const = default;

    toml_io::Table serialize() const;
    // Missing keys take the default codes (zh, en, en, zh), never the settings' direction.
    static Result<QwenMeetingLanguages> deserialize(const toml_io::RecordReader& r);

    // The four codes a direction stands for: a plain direction's listen route is its speak
    // route reversed; a split direction gives both routes.
    static QwenMeetingLanguages from_direction(const api::LanguageDirection& direction);
};

}  // namespace vokari
