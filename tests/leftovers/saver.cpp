// Saves one of the program's files in a loop until it is killed, so that a test can kill a save
// mid-way. Usage: leftovers_saver settings|credentials|user-key|archive <folder>|idle. The data
// folders come from the environment (APPDATA, XDG_DATA_HOME) as in the program.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "settings/credentials.hpp"
#include "settings/settings.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/platform/dpapi.hpp"

using namespace vokari;

int main(int argc, char** argv) {
    const std::string_view kind = argc > 1 ? argv[1] : "";
    if (kind == "settings") {
        Settings s;
        // A file of some size, so that a kill often lands inside the write.
        s.windows_cables_verified = std::string(200000, 'x');
        for (unsigned n = 0;; ++n) {
            s.speaker_volume = n;
            if (!settings::save_settings(s)) return 2;
        }
    }
    if (kind == "credentials") {
        Credentials c;
        for (unsigned n = 0;; ++n) {
            c.openai = "sk-" + std::to_string(n);
            if (!credentials::save_credentials(c)) return 2;
        }
    }
    if (kind == "user-key") {
        // Every round is a first creation of the key file.
        auto key = platform::dpapi_user_key_path();
        if (!key) return 2;
        for (;;) {
            std::remove(key->c_str());
            if (!platform::dpapi_protect("x")) return 2;
        }
    }
    if (kind == "archive" && argc > 2) {
        auto history = archive::ArchiveHistory::load(argv[2]);
        if (!history || history->sessions.empty()) return 2;
        auto& session = history->sessions.front();
        for (std::uint64_t n = 0;; ++n) {
            session.captions.push_back({false, std::string(2000, 'o'), std::string(2000, 't'), n});
            if (!archive::save_session(*history, 0)) return 2;
        }
    }
    if (kind == "idle") {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 1;
}
