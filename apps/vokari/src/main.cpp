// The program's entry. The main window and the translation session are not wired in yet: this
// start-up loads what the program keeps for the user and shows what it finds, so a run proves
// the data folder, the settings, the key store and the audio devices.
#include <csignal>
#include <cstdio>
#include <string>

#include "credentials.hpp"
#include "settings.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/core/log.hpp"

namespace {

void list_devices(const vokari::audio::AudioController& controller, vokari::audio::DeviceDirection direction,
                  const char* label) {
    auto devices = controller.list_devices(direction);
    if (!devices) {
        vokari::log::out(std::string(label) + ": unavailable (" + devices.error().message + ")");
        return;
    }
    vokari::log::out(std::string(label) + ": " + std::to_string(devices->size()));
    for (const auto& d : *devices) {
        vokari::log::out("  " + std::string(d.is_default ? "* " : "  ") + d.name + " [" + d.id + "] " +
                         std::to_string(d.rate) + " Hz, " + std::to_string(d.channels) + " ch");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--hifi-setup") {
            vokari::log::out("The Hi-Fi Cable guide is not available in this build.");
        }
    }

    vokari::Settings settings = vokari::settings::load_settings();
    vokari::log::out("Vokari 0.1.8");
    vokari::log::out("data folder: " + vokari::app_paths::data_dir().string());
    vokari::log::out("service: " + settings.provider + " (" + settings.access_mode + "), direction: " +
                     settings.direction + ", interface: " + settings.ui_language);

    auto keys = vokari::credentials::load_credentials();
    if (!keys) {
        vokari::log::err("VOKARI_CREDENTIALS file unreadable: " + keys.error().to_string());
    } else {
        static const char* names[] = {"doubao", "gemini", "openai", "qwen"};
        std::string stored;
        for (int i = 0; i < 4; ++i) {
            if (keys->field(i)->has_value()) stored += std::string(stored.empty() ? "" : ", ") + names[i];
        }
        vokari::log::out("own keys stored for: " + (stored.empty() ? std::string("none") : stored));
    }

    auto controller = vokari::audio::AudioController::shared();
    if (!controller) {
        vokari::log::out("audio: unavailable (" + controller.error().message + ")");
        return 0;
    }
    list_devices(*controller, vokari::audio::DeviceDirection::Input, "input devices");
    list_devices(*controller, vokari::audio::DeviceDirection::Output, "output devices");
    return 0;
}
