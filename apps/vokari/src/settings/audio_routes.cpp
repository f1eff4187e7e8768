/*
 * Turns two small settings records into TOML tables and back. Each record has one field table that
 * both its writing and its reading walk, so a new member reaches the file only once it is listed
 * there. Reading fills a default record and stops at the first field error. The Qwen codes can
 * also come straight from a language direction.
 */
#include "settings/audio_routes.hpp"

#include <array>

#include "settings/record_fields.hpp"

namespace vokari {

using toml_io::Field;
using toml_io::RecordReader;
using toml_io::Table;

namespace {

constexpr Field<WindowsAudioRoutes> kRouteFields[] = {
    {"speak_render_id", &WindowsAudioRoutes::speak_render_id},
    {"speak_capture_id", &WindowsAudioRoutes::speak_capture_id},
    {"listen_render_id", &WindowsAudioRoutes::listen_render_id},
    {"listen_capture_id", &WindowsAudioRoutes::listen_capture_id},
};

constexpr Field<QwenMeetingLanguages> kQwenLanguageFields[] = {
    {"speak_input", &QwenMeetingLanguages::speak_input},
    {"speak_output", &QwenMeetingLanguages::speak_output},
    {"listen_input", &QwenMeetingLanguages::listen_input},
    {"listen_output", &QwenMeetingLanguages::listen_output},
};

}  // namespace

Table WindowsAudioRoutes::serialize() const { return toml_io::write_fields<WindowsAudioRoutes>(*this, kRouteFields); }

Result<WindowsAudioRoutes> WindowsAudioRoutes::deserialize(const RecordReader& r) {
    WindowsAudioRoutes out;
    VOKARI_TRY_STATUS(toml_io::read_fields<WindowsAudioRoutes>(r, out, kRouteFields));
    return out;
}

bool WindowsAudioRoutes::empty() const {
    for (const auto& f : kRouteFields) {
        // std::get throws for a member that is not a plain std::string, so a field of another kind
        // in the table would need its own case here.
        if (!(this->*std::get<std::string WindowsAudioRoutes::*>(f.member)).empty()) return false;
    }
    return true;
}

Table QwenMeetingLanguages::serialize() const {
    return toml_io::write_fields<QwenMeetingLanguages>(*this, kQwenLanguageFields);
}

Result<QwenMeetingLanguages> QwenMeetingLanguages::deserialize(const RecordReader& r) {
    // The member defaults stand in for absent keys: a table holding only speak_input = "ja" gives
    // ja, en, en, zh.
    QwenMeetingLanguages out;
    VOKARI_TRY_STATUS(toml_io::read_fields<QwenMeetingLanguages>(r, out, kQwenLanguageFields));
    return out;
}

QwenMeetingLanguages QwenMeetingLanguages::from_direction(const api::LanguageDirection& direction) {
    auto speak = direction.speak();
    auto listen = direction.listen();
    // Filled by position, so this order must follow the member order of the struct.
    return QwenMeetingLanguages{std::string(speak.source), std::string(speak.target), std::string(listen.source),
                                std::string(listen.target)};
}

}  // namespace vokari
