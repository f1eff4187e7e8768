#pragma once
// The contact page's handlers: the community invitation link and the WeChat group's QR code.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/account/http_client.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

inline constexpr const char* kCommunityInviteLink = "https://discord.gg/vokari";

// An https address on the community's own hosts, exactly as parsed (no user, no blanks).
bool is_community_link(std::string_view address);

struct ContactDeps {
    // The account client's address of this run, if any; picks the site the QR code comes from.
    std::function<std::optional<std::string>()> service_base;
    // Opens an address without blocking the caller and reports on the UI thread whether the
    // browser started; the default starts the system's opener on a worker.
    std::function<void(const std::string& address, std::function<void(bool opened)> done)> open_link;
    // The QR download's transport seams (tests); the release rules apply either way.
    account::HttpClientOptions http;
};

// Sets the invitation link and hears the settings controller's community link and QR code reload.
void register_contact_handlers(const ui::MainWindow& window, ContactDeps deps = {});

}  // namespace vokari::actions
