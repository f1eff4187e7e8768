#include "vokari/cables/routes.hpp"

#include <array>
#include <exception>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "vokari/cables/cable_names.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::cables {
namespace {

constexpr const char* kPoisoned = "Windows audio route registry poisoned";
constexpr const char* kNoRoutes =
    "Open Settings > Audio devices to detect VB-CABLE and follow the Hi-Fi Cable setup guide; system/app capture "
    "remains available";

struct Registry {
    std::shared_mutex lock;
    bool poisoned = false;
    std::optional<CableRoutes> routes;
};

Registry& registry() {
    static Registry r;
    return r;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_unicode_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool has_outer_space(std::string_view id) {
    auto text = utf8::decode(utf8::replace_invalid(id));
    return text && !text->empty() && (is_unicode_space(text->front()) || is_unicode_space(text->back()));
}

}  // namespace

bool CableRoutes::contains_endpoint(std::string_view id) const {
    if (id.empty()) return false;
    return id == speak_render_id || id == speak_capture_id || id == listen_render_id || id == listen_capture_id;
}

bool is_cable_hardware_id(std::string_view id, std::string_view cable_id) {
    if (id.size() != 13 || cable_id.size() != 13) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (lower(id[i]) != lower(cable_id[i])) return false;
    }
    return true;
}

bool is_any_cable_hardware_id(std::string_view id) {
    return is_cable_hardware_id(id, kVbCableHardwareId) || is_cable_hardware_id(id, kHifiCableHardwareId);
}

Result<void, Error> validate_routes(const CableRoutes& r) {
    auto complete = [](const std::string& a, const std::string& b) { return !a.empty() && !b.empty(); };
    auto half = [](const std::string& a, const std::string& b) { return a.empty() != b.empty(); };
    const bool speak_complete = complete(r.speak_render_id, r.speak_capture_id);
    const bool listen_complete = complete(r.listen_render_id, r.listen_capture_id);
    if (!speak_complete && !listen_complete) {
        return Err(ErrorCode::CableRoutes, "at least one complete Windows virtual cable pair is required");
    }
    if ((speak_complete && half(r.listen_render_id, r.listen_capture_id)) ||
        (listen_complete && half(r.speak_render_id, r.speak_capture_id))) {
        return Err(ErrorCode::CableRoutes, "Windows virtual cable render/capture IDs must be configured in pairs");
    }
    const std::array<std::pair<const char*, const std::string*>, 4> fields{{
        {"speak_render_id", &r.speak_render_id},
        {"speak_capture_id", &r.speak_capture_id},
        {"listen_render_id", &r.listen_render_id},
        {"listen_capture_id", &r.listen_capture_id},
    }};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& id = *fields[i].second;
        if (id.empty()) continue;
        if (has_outer_space(id)) {
            return Err(ErrorCode::CableRoutes, std::string("Windows virtual audio route ") + fields[i].first +
                                                " is malformed");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (*fields[j].second == id) {
                return Err(ErrorCode::CableRoutes, "Windows virtual audio endpoint " + id +
                                                    " is reused; Speak and Listen require separate cables");
            }
        }
    }
    return {};
}

namespace {

Result<void, Error> store_routes(CableRoutes routes) {
    Registry& reg = registry();
    std::unique_lock lock(reg.lock);
    if (reg.poisoned) return Err(ErrorCode::CableRoutes, kPoisoned);
    try {
        reg.routes.reset();
        if (routes.all_empty()) return {};
        auto valid = validate_routes(routes);
        if (!valid) return valid;
        reg.routes = std::move(routes);
        return {};
    } catch (...) {
        // A holder that failed half-way leaves the registry unusable, as a reader must not trust it.
        reg.poisoned = true;
        return Err(ErrorCode::CableRoutes, kPoisoned);
    }
}

}  // namespace

Result<void, Error> publish_routes(CableRoutes routes) {
    auto stored = store_routes(std::move(routes));
    // Outside the lock: a listener looks at the routes.
    route_news().tell();
    return stored;
}

audio::NewsBoard& route_news() {
    static audio::NewsBoard board;
    return board;
}

Result<CableRoutes, Error> current_routes() {
    Registry& reg = registry();
    std::shared_lock lock(reg.lock);
    if (reg.poisoned) return Err(ErrorCode::CableRoutes, kPoisoned);
    if (!reg.routes) return Err(ErrorCode::CableRoutes, kNoRoutes);
    return *reg.routes;
}

bool is_vb_audio_endpoint(platform::DeviceTree& tree, std::string_view endpoint_id) {
    auto node = tree.locate(platform::endpoint_instance_id(endpoint_id));
    if (!node) return false;
    for (int i = 0; i < 8; ++i) {
        for (const auto& hw : tree.hardware_ids(*node)) {
            if (is_any_cable_hardware_id(hw)) return true;
        }
        if (i == 7) break;
        node = tree.parent(*node);
        if (!node) return false;
    }
    return false;
}

bool is_cable_endpoint(platform::DeviceTree& tree, std::string_view endpoint_id) {
    if (is_vb_audio_endpoint(tree, endpoint_id)) return true;
    Registry& reg = registry();
    std::shared_lock lock(reg.lock);
    if (reg.poisoned || !reg.routes) return false;
    return reg.routes->contains_endpoint(endpoint_id);
}

bool is_cable_endpoint(std::string_view endpoint_id) {
    auto tree = platform::open_device_tree();
    if (tree && is_vb_audio_endpoint(*tree, endpoint_id)) return true;
    Registry& reg = registry();
    std::shared_lock lock(reg.lock);
    if (reg.poisoned || !reg.routes) return false;
    return reg.routes->contains_endpoint(endpoint_id);
}

}  // namespace vokari::cables
