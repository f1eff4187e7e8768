#include "vokari/api/session_mode.hpp"

#include <array>
#include <utility>

namespace vokari::api {

namespace {
constexpr std::array<std::pair<std::string_view, SessionMode>, 2> kModes{{
    {"meeting", SessionMode::Meeting},
    {"venue", SessionMode::Venue},
}};
}  // namespace

std::string_view session_mode_text(SessionMode mode) {
    for (const auto& [name, value] : kModes)
        if (value == mode) return name;
    return {};
}

std::optional<SessionMode> session_mode_named(std::string_view text) {
    for (const auto& [name, value] : kModes)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace vokari::api
