#pragma once
// The reference step of voice creation: one clip, recorded in the app or read from a WAV file the
// user picked, checked against the service's limits, and played back. Every blocking piece (file
// reading, opening and finishing the recorder, starting playback) runs on a short-lived
// "vokari-reference-io" thread, one at a time; a 100 ms poll on the UI thread takes its result.
// The file dialog itself is the window's: it runs on the UI thread and hands over the path.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devices/reference_preview.hpp"
#include "settings/settings.hpp"
#include "vokari/audio/reference.hpp"
#include "voices/creation_flow.hpp"

namespace vokari::voices {

inline constexpr std::string_view kChineseScript =
    "大家好，今天我们一起讨论项目的进展。请用清晰自然的语气表达想法，遇到不同意见时认真倾听。"
    "我希望通过实时翻译，让交流更加顺畅，也让每一个声音都能被理解。";
inline constexpr std::string_view kEnglishScript =
    "Hello everyone. Today we are discussing the progress of our project. Please speak clearly and naturally, share "
    "your ideas, and listen carefully to different opinions. I hope real-time translation makes our conversations "
    "smoother and helps every voice be understood.";

// Reference state codes shown by the creation page.
inline constexpr int kRefUnreadable = 1;
inline constexpr int kRefNoMicrophone = 9;
inline constexpr int kRefPreviewInterrupted = 12;
inline constexpr int kRefJobNotStarted = 13;

// The window's reference properties.
struct ReferencePage {
    bool step_shown = true;  // reference_text_get: the step stays open only while it is true
    bool provider_doubao = false;
    bool english = false;
    bool session_active = false;
    int state = 0;
    bool job_pending = false;  // reference_recording
    bool recording = false;    // reference_flag_c
    bool previewing = false;   // reference_flag_a
    bool has_clip = false;     // reference_flag_b
    std::string script_text;
    std::string file_name;
    std::string info_text;
    std::string duration_text;
    float level = 0.0f;
};

// A reading, decoding, recording or preview failure's code as the page's code.
int reference_state_code(ErrorCode code);
// The Qwen limits of a clip: nothing when it passes, else the Reference* code of the limit.
std::optional<ErrorCode> qwen_clip_failure(const audio::ReferenceClip& clip);
// A file name fit to show: the last path component, lossy UTF-8, no control characters, 160 at most.
std::string shown_file_name(const std::filesystem::path& path);
// Reads and decodes a WAV file, with the Qwen limits unless `for_doubao`: the clip, or the failure
// with a Reference* code (ReferenceUnreadable when the file cannot be read).
Result<audio::ReferenceClip> read_reference_file(const std::filesystem::path& path, bool for_doubao);
// "mm:ss" of an elapsed time.
std::string elapsed_text(std::uint64_t elapsed_ms);

class VoiceReferenceController {
public:
    struct Deps {
        // The saved microphone choice, or nothing when it is off.
        std::function<std::optional<MicChoice>()> microphone = [] { return std::optional<MicChoice>(); };
        // The listen output choice ("default" or "uid:<endpoint id>").
        std::function<std::string()> listen_output = [] { return std::string("default"); };
        std::function<Result<audio::ReferenceRecorder>(const MicChoice&)> open_recorder;
    };
    explicit VoiceReferenceController(Deps deps);
    ~VoiceReferenceController();
    VoiceReferenceController(const VoiceReferenceController&) = delete;
    VoiceReferenceController& operator=(const VoiceReferenceController&) = delete;

    void start_reading(ReferencePage& page);
    void release(ReferencePage& page);
    // The user picked this file in the window's dialog.
    void import_file(ReferencePage& page, std::filesystem::path path);
    void toggle_recording(ReferencePage& page);
    void toggle_preview(ReferencePage& page);
    void poll(ReferencePage& page);

    // What the creation flow reads.
    ReferenceTakeInfo info() const;
    std::shared_ptr<const std::vector<std::uint8_t>> take(bool for_doubao) const;
    bool job_pending() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    Deps deps_;
};

}  // namespace vokari::voices
