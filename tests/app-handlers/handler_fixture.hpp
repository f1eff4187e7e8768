#pragma once
// One real window for the handler tests, and a context whose workers are recording stand-ins:
// the engine's command state is the real one, read from its receiving end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller/handlers/audio_controls.hpp"
#include "controller/handlers/handlers.hpp"
#include "vokari/engine/session_builder.hpp"
#include "vokari/ui/main_window.hpp"

#include <QCoreApplication>
#include <QQuickWindow>

namespace handler_test {

using namespace vokari;

// What the stand-in workers were asked, and what they answer.
struct Workers {
    std::vector<std::optional<std::string>> microphone;
    handlers::CommandResult microphone_error;
    std::vector<std::string> outputs;
    handlers::CommandResult output_error;
    std::vector<std::uint32_t> volumes;
    std::vector<Settings> saves;
    handlers::CommandResult save_error;
    std::vector<std::string> opened;
};

inline std::string text(const QString& s) { return s.toStdString(); }

// A signed-in account with per-minute prices for Doubao and Qwen (0.1 per minute, a 60 s
// reserve window) and `balance` to spend.
inline handlers::AccountSnapshot funded_account(std::int64_t balance = 10'000'000) {
    handlers::AccountSnapshot a;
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
    s.access_mode = "personal_key";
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
        w().state_holder("hifi_guide_open")->setProperty("hifi_guide_open", false);
        w().set_session_status_text(QStringLiteral("空闲"));
        w().set_session_error_text(QString());
        w().set_archive_status_text(QString());
        w().set_session_stopped_key(QString());
        w().set_meeting_bus_selected(false);
        ctx = std::make_shared<handlers::HandlerContext>();
        ctx->commands = &session.commands;
        ctx->settings = make_shared_settings(personal_key_settings());
        // Signed in: a signed-out start is refused whatever the mode.
        ctx->account_snapshot = [] { return std::optional<handlers::AccountSnapshot>(funded_account()); };
        ctx->microphone = [this](std::optional<std::string> key) {
            workers.microphone.push_back(key);
            return workers.microphone_error;
        };
        ctx->listen_output = [this](std::string id) {
            workers.outputs.push_back(id);
            return workers.output_error;
        };
        ctx->listen_volume = [this](std::uint32_t v) { workers.volumes.push_back(v); };
        ctx->save_settings = [this](const Settings& s) {
            workers.saves.push_back(s);
            return workers.save_error;
        };
        ctx->open_in_browser = [this](const std::string& url) -> handlers::CommandResult {
            workers.opened.push_back(url);
            return std::nullopt;
        };
        auto [sender, receiver] = make_channel<handlers::ListenSourceRequest>();
        ctx->source_control = handlers::SourceControlSender{std::move(sender), {}};
        source_requests = std::make_unique<Receiver<handlers::ListenSourceRequest>>(std::move(receiver));
    }

    static const ui::MainWindow& w() { return *window_; }
    QString prop(const char* name) const {
        const QVariant value = w().state_holder(name)->property(name);
        // A coded state reads as its number, as the tests write them.
        if (value.metaType().flags() & QMetaType::IsEnumeration) return QString::number(value.toInt());
        return value.toString();
    }

    std::vector<engine::DirectionCommand> drain() {
        std::vector<engine::DirectionCommand> out;
        while (auto c = engine_commands.try_receive()) out.push_back(std::move(*c));
        return out;
    }
    std::vector<handlers::ListenSourceRequest> requests() {
        std::vector<handlers::ListenSourceRequest> out;
        for (auto r = source_requests->try_recv(); r; r = source_requests->try_recv()) out.push_back(std::move(r).value());
        return out;
    }
    std::uint64_t generation(engine::Direction d) const {
        return session.commands.counters()[d == engine::kSpeak ? 0 : 1]->load();
    }

    engine::SessionAssembly session{engine::SessionOptions{}};
    engine::Receiver<engine::DirectionCommand> engine_commands = session.commands.take_commands();
    std::shared_ptr<handlers::HandlerContext> ctx;
    std::unique_ptr<Receiver<handlers::ListenSourceRequest>> source_requests;
    Workers workers;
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
    std::shared_ptr<settings::SettingsWriter> writer(std::function<handlers::CommandResult(const Settings&)> save) {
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
