#pragma once
// What the handlers ask of the rest of the program, as a few small interfaces. Start-up builds
// each once; the handler context's defaults stand for a part that is not there (a test, or a
// worker that could not start).
#include <cstdint>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/device_choices.hpp"
#include "settings/credentials.hpp"
#include "settings/settings.hpp"
#include "vokari/account/records.hpp"
#include "vokari/core/result.hpp"

namespace vokari::ui {
class MainWindow;
}

namespace vokari::actions {

// A worker command's outcome: a failure carries its kind and, as its message, what the window says.
using CommandStatus = Result<void, Error>;
// Capture endpoints as (id, display name).
using Endpoints = std::vector<std::pair<std::string, std::string>>;
using DeviceNames = std::map<std::string, std::string, std::less<>>;

inline constexpr std::string_view kSourceWorkerClosed = "source control worker closed";
inline constexpr std::string_view kNoSourceWorker = "对方来源工作线程不可用";
inline constexpr std::string_view kAudioCatalogClosed = "audio catalog worker closed";
inline constexpr std::string_view kNoMicrophoneWorker = "麦克风工作线程不可用";
inline constexpr std::string_view kNoListenOutputWorker = "译声输出工作线程不可用";
inline constexpr std::string_view kNoBrowser = "无法打开系统浏览器";
inline Unexpected<Error> no_microphone_worker() {
    return Err(ErrorCode::MicrophoneWorkerMissing, std::string(kNoMicrophoneWorker));
}
inline Unexpected<Error> no_listen_output_worker() {
    return Err(ErrorCode::ListenOutputWorkerMissing, std::string(kNoListenOutputWorker));
}

// The signed-in account as last read: its profile decides the start admission.
struct AccountSnapshot {
    std::string user_id;
    account::Profile profile;
};

// The device followers and the system's audio facilities the meeting and device handlers use.
class AudioWorkers {
public:
    virtual ~AudioWorkers() = default;
    // Without a microphone follower a chosen microphone never opens.
    virtual bool microphone_attached() const = 0;
    // A device key ("uid:..."), none to release.
    virtual CommandStatus follow_microphone(std::optional<std::string> device_key) = 0;
    // "default" or "uid:" + id.
    virtual CommandStatus follow_listen_output(std::string preference) = 0;
    // The listen-output queue's volume in percent.
    virtual void set_listen_volume(std::uint32_t percent) = 0;
    // The endpoints the meeting-app hints are looked up in.
    virtual Endpoints capture_endpoints() const = 0;
    // The system's microphone privacy settings; the failure, its message the system's words.
    virtual Result<void, Error> open_privacy_settings() = 0;
    // The system's sound settings, the same way.
    virtual Result<void, Error> open_sound_settings() = 0;
};

// No worker attached: the commands report it, nothing is listed or opened.
class MissingAudioWorkers final : public AudioWorkers {
public:
    bool microphone_attached() const override { return false; }
    CommandStatus follow_microphone(std::optional<std::string>) override { return no_microphone_worker(); }
    CommandStatus follow_listen_output(std::string) override { return no_listen_output_worker(); }
    void set_listen_volume(std::uint32_t) override {}
    Endpoints capture_endpoints() const override { return {}; }
    Result<void, Error> open_privacy_settings() override { return Err(ErrorCode::SoundSettingsNotOpened, "not available"); }
    Result<void, Error> open_sound_settings() override { return Err(ErrorCode::SoundSettingsNotOpened, "not available"); }
};

// A listen source as the "vokari-source-control" worker gets it.
struct ListenSourceRequest {
    devices::ListenSource source;
    std::uint64_t generation = 0;
};

// The "vokari-source-control" worker: a request goes out under the next selection generation,
// which it answers; a worker that is gone refuses it with AudioWorkerClosed and kSourceWorkerClosed.
class ListenSourceRequests {
public:
    virtual ~ListenSourceRequests() = default;
    virtual Result<std::uint64_t, Error> request(devices::ListenSource source) = 0;
};

// The "vokari-audio-catalog" worker: a detection request goes out under the next serial, which
// it answers; a worker that is gone refuses it with AudioWorkerClosed and kAudioCatalogClosed.
class AudioCatalogRequests {
public:
    virtual ~AudioCatalogRequests() = default;
    virtual Result<std::uint64_t, Error> request() = 0;
};

// The account as the start gate and the account area see it.
class AccountGate {
public:
    virtual ~AccountGate() = default;
    // The signed-in account, or nothing.
    virtual std::optional<AccountSnapshot> snapshot() const = 0;
    // Rewrites the account area after a key or the service choice changed what it shows.
    virtual void status_changed(const ui::MainWindow& window) const = 0;
};

class SignedOutAccount final : public AccountGate {
public:
    std::optional<AccountSnapshot> snapshot() const override { return std::nullopt; }
    void status_changed(const ui::MainWindow&) const override {}
};

// The service's web pages: its address as this run knows it, and the system browser.
class WebPages {
public:
    virtual ~WebPages() = default;
    virtual std::optional<std::string> service_base() const = 0;
    // Opens an address in the system browser.
    virtual CommandStatus open(const std::string& address) const = 0;
};

class NoWebPages final : public WebPages {
public:
    std::optional<std::string> service_base() const override { return std::nullopt; }
    CommandStatus open(const std::string&) const override { return Err(ErrorCode::BrowserUnavailable, std::string(kNoBrowser)); }
};

// Checks, resolves and saves the meeting languages before a start.
class MeetingLanguageCheck {
public:
    virtual ~MeetingLanguageCheck() = default;
    // False when they are unusable; the check wrote its own message.
    virtual bool usable_for_start() = 0;
};

// The settings file, written at once on the caller's thread.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;
    virtual CommandStatus save(const Settings& settings) = 0;
};

class SystemSettingsFile final : public SettingsFile {
public:
    CommandStatus save(const Settings& settings) override;
};

// The credentials file the key screens write.
class CredentialsFile {
public:
    virtual ~CredentialsFile() = default;
    virtual CommandStatus save(const Credentials& credentials) = 0;
    // Keeps a file that cannot be read beside itself, so that the next save may replace it; gives
    // the copy's file name. None here: nothing to keep.
    virtual Result<std::string> set_aside_damaged() { return std::string(); }
    // The file name that `set_aside_damaged` would keep the file as now.
    virtual std::string damaged_aside_name() { return std::string(); }
};

class SystemCredentialsFile final : public CredentialsFile {
public:
    CommandStatus save(const Credentials& credentials) override;
    Result<std::string> set_aside_damaged() override;
    std::string damaged_aside_name() override;
};

// Re-detects the cables and applies the Hi-Fi Cable as the meeting bus; it takes the settings'
// lock itself, never while detecting or waiting. A failure's text.
class CableRedetection {
public:
    virtual ~CableRedetection() = default;
    virtual CommandStatus redetect(const SharedSettings& settings) = 0;
};

}  // namespace vokari::actions
