#pragma once
// The one-line records that start-up writes for operators.
#include <array>
#include <chrono>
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
    // Per service (doubao, gemini, openai, qwen): whether the picker offers it.
    std::array<bool, 4> selectable{true, false, false, true};
};

std::string ui_texts_summary(const UiTexts& texts);

// "VOKARI_DEVICE direction=... id="..." label="..." rate=... channels=..."
std::string device_line(const audio::AudioDevice& device);

// Tells which keys are present, never what they are.
std::string credentials_line(const providers::ProviderKeys& keys);

// Environment keys first, then the file's; the workspace from the environment, else the saved one.
providers::ProviderKeys merge_keys(const providers::ProviderKeys& env, const providers::ProviderKeys& file,
                                   const std::string& saved_workspace);

// How long each start-up step took, each from the end of the one before, for the start-up
// benchmark: "VOKARI_STARTUP_STEPS services_ms=40 window_ms=210 ...".
class StartupSteps {
public:
    using Clock = std::chrono::steady_clock;
    explicit StartupSteps(Clock::time_point began = Clock::now()) : last_(began) {}
    void mark(std::string_view step, Clock::time_point at = Clock::now());
    std::string line() const { return "VOKARI_STARTUP_STEPS" + fields_; }

private:
    Clock::time_point last_;
    std::string fields_;
};

}  // namespace vokari::startup
