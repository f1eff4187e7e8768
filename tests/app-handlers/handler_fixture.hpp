#pragma once
// One real window for the handler tests, and a context whose workers are recording stand-ins:
// the engine's command state is the real one, read from its receiving end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/window/audio_controls.hpp"
#include "history/history_handlers.hpp"
#include "session/window/handlers.hpp"
#include "devices/window/device_handlers.hpp"
#include "devices/window/system_sound_settings.hpp"
#include "service/api_key_guide.hpp"
#include "shell/window_services.hpp"
#include "settings_window/preference_handlers.hpp"
#include "service/service_handlers.hpp"
#include "vokari/engine/session_builder.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

namespace handler_test {

using namespace vokari;

// What the stand-in workers were asked, and what they answer.
struct Workers {
    std::vector<std::optional<std::string>> microphone;
    actions::CommandStatus microphone_error;
    std::vector<std::string> outputs;
    actions::CommandStatus output_error;
    std::vector<std::uint32_t> volumes;
    std::vector<Settings> saves;
    // The text of the settings write's failure, or none: it is written.
    std::optional<std::string> save_error;
    std::vector<std::string> opened;
};

// The handlers' ports over `Workers`: what they were asked is recorded there, and each answer
// can be changed mid-test.
class StandIns final : public actions::AudioWorkers, public actions::AccountGate, public actions::WebPages {
public:
    explicit StandIns(Workers& workers) : workers_(workers) {}

    bool microphone_attached() const override { return microphone_follower; }
    actions::CommandStatus follow_microphone(std::optional<std::string> key) override {
        workers_.microphone.push_back(key);
        return workers_.microphone_error;
    }
    actions::CommandStatus follow_listen_output(std::string id) override {
        workers_.outputs.push_back(id);
        return workers_.output_error;
    }
    void set_listen_volume(std::uint32_t v) override { workers_.volumes.push_back(v); }
    actions::Endpoints capture_endpoints() const override { return {}; }
    Result<void, Error> open_privacy_settings() override {
        return privacy_settings ? privacy_settings()
                                : Result<void, Error>(Err(ErrorCode::SoundSettingsNotOpened, "not available"));
    }
    Result<void, Error> open_sound_settings() override {
        return sound_settings ? sound_settings()
                              : Result<void, Error>(Err(ErrorCode::SoundSettingsNotOpened, "not available"));
    }

    std::optional<actions::AccountSnapshot> snapshot() const override { return signed_in; }
    void status_changed(const ui::MainWindow&) const override { ++status_refreshes; }

    std::optional<std::string> service_base() const override { return base; }
    actions::CommandStatus open(const std::string& url) const override {
        if (!browser_error) return browser_error;
        workers_.opened.push_back(url);
        return {};
    }

    bool microphone_follower = true;
    std::function<Result<void, Error>()> privacy_settings;
    std::function<Result<void, Error>()> sound_settings;
    std::optional<actions::AccountSnapshot> signed_in;
    mutable int status_refreshes = 0;
    std::optional<std::string> base;
    actions::CommandStatus browser_error;

private:
    Workers& workers_;
};

// The "vokari-source-control" worker's end over a channel: each request raises the selection
// generation and goes out under it.
class SourceControlSender final : public actions::ListenSourceRequests {
public:
    explicit SourceControlSender(Sender<actions::ListenSourceRequest> requests) : requests_(std::move(requests)) {}
    Result<std::uint64_t, Error> request(actions::ListenSource source) override {
        const std::uint64_t generation = ++selection_generation_;
        if (!requests_.send(actions::ListenSourceRequest{std::move(source), generation})) {
            return Err(ErrorCode::AudioWorkerClosed, std::string(actions::kSourceWorkerClosed));
        }
        return generation;
    }
    std::uint64_t selection_generation() const { return selection_generation_; }

private:
    Sender<actions::ListenSourceRequest> requests_;
    std::uint64_t selection_generation_ = 0;
};

// The "vokari-audio-catalog" worker's end over a channel; a request carries only its serial.
class AudioCatalogSender final : public actions::AudioCatalogRequests {
public:
    explicit AudioCatalogSender(Sender<std::uint64_t> requests) : requests_(std::move(requests)) {}
    Result<std::uint64_t, Error> request() override {
        const std::uint64_t serial = ++serial_;
        if (!requests_.send(serial)) return Err(ErrorCode::AudioWorkerClosed, std::string(actions::kAudioCatalogClosed));
        return serial;
    }

private:
    Sender<std::uint64_t> requests_;
    std::uint64_t serial_ = 0;
};

// A settings or credentials file whose saves a test decides.
template <class Port, class Record>
class FileOf final : public Port {
public:
    using Outcome = decltype(std::declval<Port&>().save(std::declval<const Record&>()));
    explicit FileOf(std::function<Outcome(const Record&)> save) : save_(std::move(save)) {}
    Outcome save(const Record& record) override { return save_(record); }

private:
    std::function<Outcome(const Record&)> save_;
};
using SettingsFileOf = FileOf<actions::SettingsFile, Settings>;
// What a command's failure says, or nothing once it succeeded.
inline std::optional<std::string> failure_text(const actions::CommandStatus& status) {
    if (status) return std::nullopt;
    return status.error().message;
}
// A credentials file whose saves and set-asides a test decides.
class CredentialsFileOf final : public actions::CredentialsFile {
public:
    explicit CredentialsFileOf(std::function<actions::CommandStatus(const Credentials&)> save) : save_(std::move(save)) {}
    actions::CommandStatus save(const Credentials& record) override { return save_(record); }
    Result<std::string> set_aside_damaged() override {
        ++set_asides;
        if (set_aside_error) return Err(ErrorCode::CredentialsWrite, *set_aside_error);
        return aside_name;
    }
    std::string damaged_aside_name() override { return aside_name; }
    // How often an unreadable file was set aside, the name it is kept as, and the failure to
    // answer instead.
    int set_asides = 0;
    std::string aside_name = "credentials.dpapi.bad";
    std::optional<std::string> set_aside_error;

private:
    std::function<actions::CommandStatus(const Credentials&)> save_;
};

// A cable re-detection whose outcome a test decides.
class RedetectionOf final : public actions::CableRedetection {
public:
    explicit RedetectionOf(std::function<actions::CommandStatus(const SharedSettings&)> redetect)
        : redetect_(std::move(redetect)) {}
    actions::CommandStatus redetect(const SharedSettings& settings) override { return redetect_(settings); }

private:
    std::function<actions::CommandStatus(const SharedSettings&)> redetect_;
};

// The languages' check before a start, with its answer.
struct LanguageCheck final : actions::MeetingLanguageCheck {
    bool usable = true;
    bool usable_for_start() override { return usable; }
};

inline std::string text(const QString& s) { return s.toStdString(); }

// A signed-in account with per-minute prices for Doubao and Qwen (0.1 per minute, a 60 s
// reserve window) and `balance` to spend.
inline actions::AccountSnapshot funded_account(std::int64_t balance = 10'000'000) {
    actions::AccountSnapshot a;
    a.user_id = "u1";
    a.profile.user.id = "u1";
    a.profile.billing_unit = "per_minute";
    a.profile.reserve_window_ms = 60'000;
    a.profile.wallet.currency = "CNY";
    a.profile.wallet.balance_micro = balance;
    a.profile.wallet.available_micro = balance;
    account::Price price;
    price.version = "v1";
    price.currency = "CNY";
    price.micro_per_minute_per_stream = 100'000;
    for (const char* model : {"doubao", "qwen"}) a.profile.model_prices[model] = price;
    return a;
}

// Settings whose saved service mode is the user's own keys, chosen by the user.
inline Settings personal_key_settings() {
    Settings s;
    s.access_mode = AccessMode::PersonalKey;
    s.access_mode_user_selected = true;
    return s;
}

class HandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto created = ui::MainWindow::create();
        ASSERT_TRUE(created) << created.error().message;
        window_ = std::make_unique<ui::MainWindow>(std::move(created).value());
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        w().set_english_ui(false);
        w().set_session_active(false);
        w().set_session_started(false);
        w().set_start_pending(false);
        w().set_venue_live(false);
        w().write_for_test("hifi_guide_open", false);
        w().session_controller().show_status_line(QStringLiteral("空闲"));
        // A condition an earlier test left held would come back on this test's line.
        ui::forget_notices(w());
        w().set_session_error_text(QString());
        w().history_controller().clear_status();
        w().session_controller().note_failure_shown(QString());
        w().set_meeting_bus_selected(false);
        ctx = std::make_shared<actions::HandlerContext>();
        ctx->commands = &session.commands;
        ctx->settings = make_shared_settings(personal_key_settings());
        ctx->history_lists = [](const ui::MainWindow& w, const archive::ArchiveHistory& h) { actions::refresh_archive_list(w, h); };
        stand_ins = std::make_shared<StandIns>(workers);
        languages = std::make_shared<LanguageCheck>();
        // Signed in: a signed-out start is refused whatever the mode.
        stand_ins->signed_in = funded_account();
        ctx->audio_workers = stand_ins;
        ctx->account = stand_ins;
        key_store.reset();
        downloads_dir.clear();
        ctx->meeting_languages = languages;
        ctx->settings_file = std::make_shared<SettingsFileOf>([this](const Settings& s) { return record_save(s); });
        auto [sender, receiver] = make_channel<actions::ListenSourceRequest>();
        ctx->source_control = std::make_shared<SourceControlSender>(std::move(sender));
        source_requests = std::make_unique<Receiver<actions::ListenSourceRequest>>(std::move(receiver));
        timers_before = w().window()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    }
    // The window outlives each test; a timer a test's registration hung on it would otherwise fire
    // in a later test against this test's freed members.
    void TearDown() override {
        for (QTimer* t : w().window()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
            if (!timers_before.contains(t)) delete t;
        }
    }
    QList<QTimer*> timers_before;

    static const ui::MainWindow& w() { return *window_; }
    // What the context's settings file does: records the save and answers the set error.
    actions::CommandStatus record_save(const Settings& s) {
        workers.saves.push_back(s);
        if (workers.save_error) return settings::settings_not_written(*workers.save_error);
        return {};
    }
    std::function<actions::CommandStatus(const Settings&)> recorded_save() {
        return [this](const Settings& s) { return record_save(s); };
    }
    // The other handler groups' parts, as start-up hands them over.
    actions::HistoryPorts history_ports() const { return {ctx, downloads_dir}; }
    actions::PreferencePorts preference_ports() const { return {ctx, key_store}; }
    actions::ServicePorts service_ports() const { return {ctx, key_store}; }
    QString prop(const char* name) const {
        const QVariant value = w().state_holder(name)->property(name);
        // A coded state reads as its number, as the tests write them.
        if (value.metaType().flags() & QMetaType::IsEnumeration) return QString::number(value.toInt());
        return value.toString();
    }
    // A coded state as its type.
    template <class E>
    E state(const char* name) const {
        return w().state_holder(name)->property(name).value<E>();
    }

    std::vector<engine::DirectionCommand> drain() {
        std::vector<engine::DirectionCommand> out;
        while (auto c = engine_commands.try_receive()) out.push_back(std::move(*c));
        return out;
    }
    std::vector<actions::ListenSourceRequest> requests() {
        std::vector<actions::ListenSourceRequest> out;
        for (auto r = source_requests->try_recv(); r; r = source_requests->try_recv()) out.push_back(std::move(r).value());
        return out;
    }
    std::uint64_t generation(engine::Direction d) const {
        return session.commands.counters()[d == engine::kSpeak ? 0 : 1]->load();
    }

    engine::SessionAssembly session{engine::SessionOptions{}};
    engine::Receiver<engine::DirectionCommand> engine_commands = session.commands.take_commands();
    std::shared_ptr<actions::HandlerContext> ctx;
    std::shared_ptr<actions::KeyStore> key_store;  // none: the key handlers ignore their calls
    std::filesystem::path downloads_dir;
    std::unique_ptr<Receiver<actions::ListenSourceRequest>> source_requests;
    Workers workers;
    std::shared_ptr<StandIns> stand_ins;
    std::shared_ptr<LanguageCheck> languages;
    inline static std::unique_ptr<ui::MainWindow> window_;
};

// A fresh, empty folder under the system's temporary folder.
inline std::filesystem::path temp_folder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("vokari-handlers-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A settings writer whose writes each wait until `release`: the writer's own thread waits, not the
// UI thread.
class HeldWrites {
public:
    std::shared_ptr<settings::SettingsWriter> writer(std::function<actions::CommandStatus(const Settings&)> save) {
        return std::make_shared<settings::SettingsWriter>([this, save = std::move(save)](const Settings& s) {
            {
                std::unique_lock lock(mutex_);
                ++arrived_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return open_; });
            }
            return save(s);
        });
    }
    // Waits until `count` writes in all have reached the gate.
    void wait_for_arrivals(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrived_ >= count; });
    }
    void hold() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    bool held() {
        std::lock_guard lock(mutex_);
        return !open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrived_ = 0;
};

// Runs the event loop until `done` holds; false after 30 s, a bound no healthy run comes near.
template <class Done>
bool pump_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the UI thread's next posted event; true when it ran (the UI thread was not held).
inline bool next_event_runs() {
    bool ran = false;
    if (!ui::post_to_ui([&] { ran = true; })) return false;
    return pump_until([&] { return ran; });
}

}  // namespace handler_test
