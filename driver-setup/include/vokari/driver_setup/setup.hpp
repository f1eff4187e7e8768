#pragma once
// vokari-driver-setup: verifies the VB-CABLE package shipped beside it, asks the cable
// detection whether VB-CABLE is already there, and installs it only when it is not.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/cables/cable_names.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/core/result.hpp"

namespace vokari::driver_setup {

// The set-up's failure (ErrorCode::DriverSetup) in these words.
Error failure(std::string text);

inline constexpr int kExitDone = 0;
inline constexpr int kExitRestart = cables::kDriverSetupRestartExitCode;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitRefused = cables::kDriverSetupRefusedExitCode;
// The sound server's refusal to load a module fails with ErrorCode::DriverSetupRefused.

struct Outcome {
    bool restart_required = false;
};

// The VB-CABLE state as the main program's cable detection reports it.
using cables::CableState;

// File name -> SHA-256 in lower-case hex, of the package this build ships (CRLF, two-space
// indentation; generated from the package folder at configure time).
extern const std::string_view BUNDLE_MANIFEST;

// The manifest's entries, ordered by the names' bytes.
Result<std::map<std::string, std::string>, Error> parse_manifest(std::string_view text);

// ---- the operating system's side (linux/ and windows/) ----------------------------------

// A package file held open from its check until the installation is over, so that what is
// installed is what was checked (Windows denies writers, renames and deletes meanwhile).
class BundleFile {
public:
    BundleFile() = default;
    explicit BundleFile(std::intptr_t native) : native_(native) {}
    BundleFile(BundleFile&& o) noexcept : native_(o.native_) { o.native_ = kNone; }
    BundleFile& operator=(BundleFile&& o) noexcept;
    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;
    ~BundleFile();
    std::intptr_t native() const { return native_; }

private:
    static constexpr std::intptr_t kNone = -1;
    void close();
    std::intptr_t native_ = kNone;
};

// Nothing when the file cannot be opened or read whole.
std::optional<BundleFile> open_bundle_file(const std::filesystem::path& path);
std::optional<std::string> read_bundle_file(const BundleFile& file);
std::string sha256_hex(std::string_view bytes);
// The running program's own path; the system's text when it cannot be read.
Result<std::filesystem::path, Error> own_executable_path();
// The audio endpoints as the sound system lists them (the detection's endpoint list).
Result<std::vector<audio::AudioDevice>, Error> list_audio_endpoints();
// Installs VB-CABLE from the checked bundle (only called when detection found none).
Result<Outcome, Error> install_vbcable(const std::filesystem::path& bundle_dir);
// A VB-CABLE device that is there with its endpoints incomplete: where the system brings them back
// itself (Windows, at a restart) a restart is required; where they are the sound server's modules,
// the missing one is loaded again.
Result<Outcome, Error> complete_vbcable(const std::filesystem::path& bundle_dir);
// Once at start: libraries load from the system folder only (nothing on Linux).
void restrict_library_search();
// The program's arguments after its name, as UTF-8.
std::vector<std::string> program_arguments(int argc, char** argv);
// Writes one line to standard error.
void report_failure_line(std::string_view line);

// ---- portable ------------------------------------------------------------------------------

// Checks every manifest entry in byte order of the names; the held files on success.
Result<std::vector<BundleFile>, Error> verify_bundle(const std::filesystem::path& bundle_dir,
                                                     const std::map<std::string, std::string>& manifest);
// VB-CABLE's state from the cable detection over the system's device tree and endpoints.
Result<CableState, Error> detect_vbcable();
Result<Outcome, Error> install_cable_driver(const std::vector<std::string>& args);
// Runs the installer and gives the exit code, writing the failure line when it failed.
int setup_main(const std::vector<std::string>& args);

}  // namespace vokari::driver_setup
