#pragma once
// What the journey test needs around the program: starting processes with their own environment
// and output files, the journey agent's socket, and listening to what the null sinks played.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "vokari/peers/tone_meter.hpp"

extern char** environ;

namespace vokari::journey {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Polls `done` until it holds or `limit` passes; the deadlines are generous and only bound a
// failure, never pace a pass.
inline bool wait_for(const std::function<bool()>& done, Clock::duration limit, Clock::duration step = 100ms) {
    const auto until = Clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(step);
    }
}

// One child process, with this process's environment plus `extra`, its output in files.
class Process {
public:
    Process() = default;
    Process(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra,
            const fs::path& out_file, const fs::path& err_file, bool search_path = false) {
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const auto name = entry.substr(0, entry.find('='));
            if (!extra.count(name)) env_text.push_back(entry);
        }
        // An empty value removes the variable.
        for (const auto& [name, value] : extra)
            if (!value.empty()) env_text.push_back(name + "=" + value);
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = search_path ? posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), env.data())
                                        : posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) pid_ = 0;
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept { *this = std::move(other); }
    Process& operator=(Process&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(status_, other.status_);
        return *this;
    }
    ~Process() { kill_now(); }

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (pid_ <= 0 || status_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    // The exit code once it ended by itself within `limit`; -1 for a signal.
    std::optional<int> wait_exit(Clock::duration limit) {
        if (!wait_for([this] { return !running(); }, limit, 50ms) || !status_) return std::nullopt;
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }
    void terminate() {
        if (running()) ::kill(pid_, SIGTERM);
    }
    void kill_now() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status;
        }
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

// The processes whose parent is `pid`, read from /proc.
// The platform the program draws on: offscreen, on a 1920 x 1080 screen written into `dir` (the
// offscreen platform's own screen is 800 x 800, and the window fits itself to its screen).
inline std::string offscreen_platform(const fs::path& dir) {
    const fs::path config = dir / "offscreen-screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                          << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << '\n';
    return "offscreen:configfile=" + config.string();
}

inline std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == pid) out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

inline bool process_alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

// The journey agent's socket: one JSON request, one JSON answer, per line.
class AgentClient {
public:
    bool connect_to(const fs::path& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }
    ~AgentClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }

    Json ask(const Json& request) {
        if (fd_ < 0) return Json{{"ok", false}, {"error", "no agent"}};
        const std::string line = request.dump() + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return Json{{"ok", false}, {"error", "agent gone"}};
        for (;;) {
            const auto newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                const std::string answer = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                auto parsed = Json::parse(answer, nullptr, false);
                return parsed.is_discarded() ? Json{{"ok", false}, {"error", "bad answer"}} : parsed;
            }
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (n <= 0) return Json{{"ok", false}, {"error", "agent gone"}};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// 48 kHz 16-bit mono samples of a raw recording.
inline std::vector<std::int16_t> read_raw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// How many 20 ms frames carry a tone of `hz` as most of their energy: what a listener hears of
// the fakes' translated speech.
inline std::size_t tone_frames(const std::vector<std::int16_t>& samples, double hz, double rate = 48000) {
    const std::size_t frame = static_cast<std::size_t>(rate / 50);
    std::size_t count = 0;
    for (std::size_t start = 0; start + frame <= samples.size(); start += frame) {
        const auto reading = vokari::peers::read_tone(samples.data() + start, frame, hz, rate);
        if (reading.mean_energy < 1e-4) continue;  // quieter than the tone's level by far
        if (reading.share > 0.5) ++count;
    }
    return count;
}

// The lines of the error output files ("*.err") in `dir` that carry a fault of the screens' QML
// code, as the QML engine words it (the pattern the screen tests fail on too).
inline std::vector<std::string> qml_warnings_in(const fs::path& dir) {
    const std::regex fault(VOKARI_QML_WARNING_PATTERN);
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".err") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, fault)) found.push_back(entry.path().filename().string() + ": " + line);
        }
    }
    return found;
}

}  // namespace vokari::journey
