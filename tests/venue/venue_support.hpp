#pragma once
// What the venue tests share: a settings record that counts its saves, a history in a temporary
// folder, and waits on conditions with generous deadlines.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

#include "venue/venue_runner.hpp"
#include "venue/venue_texts.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/peers/test_ca.hpp"

namespace vokari::venue::test {

inline bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("vokari-venue-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    static std::atomic<int>& counter() {
        static std::atomic<int> n{0};
        return n;
    }
};

// The runner's record and where its saves go.
struct VenueParts {
    SharedSettings settings = make_shared_settings(Settings{});
    std::shared_ptr<std::atomic<int>> saves = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> save_fails = std::make_shared<std::atomic<bool>>(false);
    TempFolder folder;
    archive::SharedHistory history = archive::make_shared_history(*archive::ArchiveHistory::load(folder.path / "sessions"));

    VenueDeps deps() const {
        VenueDeps d;
        d.settings = settings;
        d.save = [saves = saves, fails = save_fails](const Settings&) -> Status {
            saves->fetch_add(1);
            if (fails->load()) return Err(app_paths::io_failure("disk full"));
            return {};
        };
        d.history = history;
        d.keys = std::make_shared<engine::Shared<providers::ProviderKeys>>();
        d.personal_mode = std::make_shared<engine::Shared<bool>>(true);
        d.buffering_ms = 80;
        return d;
    }
    void set_venue(const VenueSettings& v) { settings->lock()->venue = v; }
    VenueSettings venue() const { return settings->lock()->venue; }
};

// A venue on `provider` from the test microphone to headset_a in English and headset_b in Japanese.
inline VenueSettings two_language_venue(std::string provider) {
    VenueSettings v;
    v.provider = provider_named(provider).value_or(api::ProviderKind::Doubao);
    v.input = "uid:test_mic";
    v.output = "uid:headset_a";
    v.source_language = "zh";
    v.target_language = "en";
    v.multi_output = true;
    v.additional_outputs = {{"uid:headset_b", "ja"}};
    return v;
}

// Runs on the user's own DashScope `key`, every session sent to the fake service at `url`.
inline void on_fake_qwen(VenueDeps& d, std::string url, std::string key) {
    providers::ProviderKeys keys;
    keys.dashscope_api_key = std::move(key);
    d.keys->set(keys);
    d.adjust_config = [url = std::move(url)](providers::ProviderSessionConfig& config) {
        config.endpoint_override = url;
        config.connect.extra_roots_pem.push_back(peers::TestCa::shared().cert_pem());
    };
}

// The local account service, keeping the client events of the last start it admitted for the
// run's reports to be read.
class ReportingAccount final : public engine::LocalAccount {
public:
    using LocalAccount::LocalAccount;
    Result<std::shared_ptr<engine::StartAdmission>> new_start_admission(api::SessionMode scope,
                                                                       api::AccessMode mode) override {
        auto admitted = LocalAccount::new_start_admission(scope, mode);
        if (admitted) events = std::dynamic_pointer_cast<engine::RecordingClientEvents>((*admitted)->client_events);
        return admitted;
    }
    std::shared_ptr<engine::RecordingClientEvents> events;
};

// A runner whose device catalogue has been read once; none when it could not start.
inline std::shared_ptr<VenueRunner> ready_runner(VenueDeps deps) {
    auto created = VenueRunner::create(std::move(deps));
    if (!created) return nullptr;
    auto c = std::move(created).value();
    if (!wait_until([&] { return c->catalog_serial() >= 1; })) return nullptr;
    return c;
}

}  // namespace vokari::venue::test
