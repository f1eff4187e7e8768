#pragma once
// The one-line records that start-up writes for operators.
#include <array>
#include <string>
#include <string_view>

#include "vokari/audio/controller.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::startup {

// The fixed texts start-up pushes to the window, in their order.
struct UiTexts {
    std::string speak = "我说";
    std::string listen = "我听";
    std::array<std::string, 4> providers{"豆包同声传译 2.0", "Gemini 3.5 Live Translate", "OpenAI gpt-realtime-translate",
                                         "千问 qwen3.8-livetranslate"};
};

std::string ui_texts_summary(const UiTexts& texts);

// "VOKARI_DEVICE direction=... id="..." label="..." rate=... channels=..."
std::string device_line(const audio::AudioDevice& device);

// Tells which keys are present, never what they are.
std::string credentials_line(const providers::ProviderKeys& keys);

// Environment keys first, then the file's; the workspace from the environment, else the saved one.
providers::ProviderKeys merge_keys(const providers::ProviderKeys& env, const providers::ProviderKeys& file,
                                   const std::string& saved_workspace);

}  // namespace vokari::startup
