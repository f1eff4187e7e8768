#pragma once
// Shared helpers of the archive tests: temporary folders, a settable clock, files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "vokari/archive/history.hpp"

namespace vokari::archive::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string fixture(const std::string& name) {
    return read_file(fs::path(VOKARI_ARCHIVE_FIXTURES) / name);
}

// A fresh folder standing in for the user's profile: APPDATA, HOME and USERPROFILE point into it
// while it lives.
class TempHome {
public:
    TempHome() {
        std::string tmpl = (fs::temp_directory_path() / "vokari-archive-XXXXXX").string();
        root_ = ::mkdtemp(tmpl.data());
        ::setenv("APPDATA", (root_ / "AppData").c_str(), 1);
        ::setenv("USERPROFILE", (root_ / "Profile").c_str(), 1);
        ::setenv("HOME", (root_ / "Home").c_str(), 1);
    }
    ~TempHome() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// Local times in the tests are those of UTC+8, without daylight saving.
inline void use_fixed_time_zone() {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
}

// A clock the test moves by hand.
struct ManualClock {
    Timestamp utc{1740816902, 123456700};  // 2025-03-01T08:15:02.123456700Z
    MonoTime mono = MonoTime{} + std::chrono::hours(1);

    void advance(std::chrono::milliseconds d) {
        mono += d;
        auto ns = static_cast<std::int64_t>(utc.nanos) + std::chrono::nanoseconds(d).count();
        utc.unix_seconds += ns / 1'000'000'000;
        utc.nanos = static_cast<std::uint32_t>(ns % 1'000'000'000);
    }
};

inline ArchiveClock clock_of(const std::shared_ptr<ManualClock>& c) {
    return ArchiveClock{[c] { return c->utc; }, [c] { return c->mono; }};
}

inline Timestamp utc(std::string_view rfc3339) {
    auto t = parse_rfc3339(rfc3339);
    EXPECT_TRUE(t.has_value()) << rfc3339;
    return t.value_or(Timestamp{});
}

}  // namespace vokari::archive::testing
