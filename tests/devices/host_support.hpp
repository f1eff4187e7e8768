#pragma once
// What the audio host tests share: the fake host's path, its environment for one test, and the
// arguments it was run with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "vokari/core/log.hpp"

namespace vokari::devices::test {

using namespace std::chrono_literals;

inline std::filesystem::path fake_host() { return FAKE_AUDIO_HOST; }

// The standard-error lines of a capture that start with `prefix`.
inline std::vector<std::string> lines_of(const log::Capture& capture, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& t : capture.texts(log::Stream::Err)) {
        if (t.rfind(prefix, 0) == 0) out.push_back(t);
    }
    return out;
}

inline bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Sets the fake host's variables for one test and clears them afterwards; a scratch folder
// holds its files.
class FakeHostEnv {
public:
    FakeHostEnv() {
        dir_ = std::filesystem::temp_directory_path() /
               ("vokari-devices-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        set("FAKE_HOST_ARGV", (dir_ / "argv").string());
    }
    ~FakeHostEnv() {
        for (const auto& name : names_) ::unsetenv(name.c_str());
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void set(const std::string& name, const std::string& value) {
        ::setenv(name.c_str(), value.c_str(), 1);
        names_.push_back(name);
    }
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> argv() const {
        std::ifstream in(dir_ / "argv");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
    std::vector<std::string> names_;
};

}  // namespace vokari::devices::test
