#include "settings/audio_routes.hpp"

namespace vokari {

using toml_io::RecordReader;
using toml_io::Table;

Table WindowsAudioRoutes::serialize() const {
    return Table()
        .add("speak_render_id", speak_render_id)
        .add("speak_capture_id", speak_capture_id)
        .add("listen_render_id", listen_render_id)
        .add("listen_capture_id", listen_capture_id);
}

Result<WindowsAudioRoutes, std::string> WindowsAudioRoutes::deserialize(const RecordReader& r) {
    WindowsAudioRoutes out;
    VOKARI_TRY_STATUS(r.text("speak_render_id", out.speak_render_id));
    VOKARI_TRY_STATUS(r.text("speak_capture_id", out.speak_capture_id));
    VOKARI_TRY_STATUS(r.text("listen_render_id", out.listen_render_id));
    VOKARI_TRY_STATUS(r.text("listen_capture_id", out.listen_capture_id));
    return out;
}

Table QwenMeetingLanguages::serialize() const {
    return Table()
        .add("speak_input", speak_input)
        .add("speak_output", speak_output)
        .add("listen_input", listen_input)
        .add("listen_output", listen_output);
}

Result<QwenMeetingLanguages, std::string> QwenMeetingLanguages::deserialize(const RecordReader& r) {
    QwenMeetingLanguages out;
    VOKARI_TRY_STATUS(r.text("speak_input", out.speak_input));
    VOKARI_TRY_STATUS(r.text("speak_output", out.speak_output));
    VOKARI_TRY_STATUS(r.text("listen_input", out.listen_input));
    VOKARI_TRY_STATUS(r.text("listen_output", out.listen_output));
    return out;
}

QwenMeetingLanguages QwenMeetingLanguages::from_direction(const api::LanguageDirection& direction) {
    auto speak = direction.speak();
    auto listen = direction.listen();
    return QwenMeetingLanguages{std::string(speak.source), std::string(speak.target), std::string(listen.source),
                                std::string(listen.target)};
}

}  // namespace vokari
