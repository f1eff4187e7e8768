/*
 * Turns start-up values into single text lines and settles which provider keys are used. The
 * formatters only build and return strings, so writing them out is left to the caller.
 * StartupSteps carries state between calls: marks have to come in time order, as each one measures
 * from the last.
 */
#include "startup/startup_lines.hpp"

#include "vokari/core/quote.hpp"

namespace vokari::startup {
namespace {

const char* flag(const std::optional<std::string>& v) { return v ? "true" : "false"; }

// Presence decides, not content: a key that is set but empty still wins over b.
std::optional<std::string> first(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a ? a : b;
}

}  // namespace

std::string ui_texts_summary(const UiTexts& t) {
    return "VOKARI_UI speak=" + t.speak + " listen=" + t.listen + " providers=" + t.providers[0] + "," + t.providers[1] +
           "," + t.providers[2] + "," + t.providers[3];
}

std::string device_line(const audio::AudioDevice& d) {
    const char* direction = d.direction == audio::DeviceDirection::Input ? "Input" : "Output";
    return std::string("VOKARI_DEVICE direction=") + direction + " id=" + debug_quote(d.id) +
           " label=" + debug_quote(d.name) + " rate=" + std::to_string(d.rate) +
           " channels=" + std::to_string(d.channels);
}

std::string credentials_line(const providers::ProviderKeys& k) {
    // The std::string wrapper is needed because two const char pointers cannot be joined with +.
    return std::string("VOKARI_CREDENTIALS doubao=") + flag(k.doubao_api_key) + " qwen=" + flag(k.dashscope_api_key) +
           " qwen_workspace=" + flag(k.qwen_workspace_id) + " gemini=" + flag(k.gemini_api_key);
}

providers::ProviderKeys merge_keys(const providers::ProviderKeys& env, const providers::ProviderKeys& file,
                                   const std::string& saved_workspace) {
    providers::ProviderKeys out;
    out.doubao_api_key = first(env.doubao_api_key, file.doubao_api_key);
    out.gemini_api_key = first(env.gemini_api_key, file.gemini_api_key);
    out.openai_api_key = first(env.openai_api_key, file.openai_api_key);
    out.dashscope_api_key = first(env.dashscope_api_key, file.dashscope_api_key);
    out.qwen_workspace_id = env.qwen_workspace_id;
    // An empty saved workspace counts as none, so the id stays unset; file.qwen_workspace_id is
    // not consulted.
    if (!out.qwen_workspace_id && !saved_workspace.empty()) out.qwen_workspace_id = saved_workspace;
    return out;
}

void StartupSteps::mark(std::string_view step, Clock::time_point at) {
    // The cast drops part milliseconds: marks at 1.6 and 3.2 ms after the start print 1 and 1.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(at - last_).count();
    fields_ += " " + std::string(step) + "_ms=" + std::to_string(took);
    last_ = at;
}

}  // namespace vokari::startup
