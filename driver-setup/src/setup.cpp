#include "vokari/driver_setup/setup.hpp"

#include <nlohmann/json.hpp>

#include "vokari/cables/cable_names.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::driver_setup {

Error failure(std::string text) { return Error(ErrorCode::DriverSetup, std::move(text)); }

BundleFile& BundleFile::operator=(BundleFile&& o) noexcept {
    if (this != &o) {
        close();
        native_ = o.native_;
        o.native_ = kNone;
    }
    return *this;
}

BundleFile::~BundleFile() { close(); }

Result<std::map<std::string, std::string>, Error> parse_manifest(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Err(failure("bundled driver manifest is not a JSON object"));
    std::map<std::string, std::string> entries;
    for (const auto& [name, digest] : json.items()) {
        if (!digest.is_string()) return Err(failure("bundled driver manifest holds a digest that is not text"));
        entries.emplace(name, digest.get<std::string>());
    }
    return entries;
}

namespace {

// One plain component: no folder, no root, and not a step out of the bundle.
bool single_component(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || name == "." || name == "..") return false;
    return std::distance(path.begin(), path.end()) == 1 && !path.has_root_path();
}

}  // namespace

Result<std::vector<BundleFile>, Error> verify_bundle(const std::filesystem::path& bundle_dir,
                                                     const std::map<std::string, std::string>& manifest) {
    std::vector<BundleFile> held;
    for (const auto& [name, digest] : manifest) {
        if (!single_component(name)) return Err(failure("invalid bundled file name"));
        auto file = open_bundle_file(bundle_dir / name);
        auto bytes = file ? read_bundle_file(*file) : std::nullopt;
        if (!bytes) return Err(failure("missing bundled driver file " + name));
        if (sha256_hex(*bytes) != digest) return Err(failure("bundled driver integrity check failed: " + name));
        held.push_back(std::move(*file));
    }
    return held;
}

Result<CableState, Error> detect_vbcable() {
    auto tree = platform::open_device_tree();
    // Only the sound server's tree can be missing: the configuration manager always opens.
    if (!tree) return Err(failure(cables::kSoundServerUnreachable));
    auto found = cables::detect_virtual_cables(*tree, [] { return list_audio_endpoints(); });
    if (!found) return Err(failure(found.error().message));
    return found->vbcable;
}

Result<Outcome, Error> install_cable_driver(const std::vector<std::string>& args) {
    if (!args.empty()) return Err(failure("driver setup takes no arguments"));
    VOKARI_TRY(const std::filesystem::path exe, own_executable_path());
    if (!exe.has_parent_path()) return Err(failure("missing application folder"));
    const std::filesystem::path bundle = exe.parent_path() / "drivers" / "vbcable";
    VOKARI_TRY(const auto manifest, parse_manifest(BUNDLE_MANIFEST));
    // Held until the end of the run: the installation reads these very files.
    VOKARI_TRY(const auto held, verify_bundle(bundle, manifest));

    VOKARI_TRY(const CableState state, detect_vbcable());
    switch (state.kind) {
        case CableState::Kind::Ready:
            return Outcome{false};
        case CableState::Kind::RestartRequired:
            return Outcome{true};
        case CableState::Kind::NotReady:
            return complete_vbcable(bundle);
        case CableState::Kind::NeedsAttention:
            return Err(failure(state.message));
        case CableState::Kind::NotInstalled:
            break;
    }
    return install_vbcable(bundle);
}

int setup_main(const std::vector<std::string>& args) {
    const auto outcome = install_cable_driver(args);
    if (!outcome) {
        report_failure_line("VOKARI_DRIVER_SETUP " + outcome.error().message);
        return outcome.error().code == ErrorCode::DriverSetupRefused ? kExitRefused : kExitFailed;
    }
    return outcome->restart_required ? kExitRestart : kExitDone;
}

}  // namespace vokari::driver_setup
