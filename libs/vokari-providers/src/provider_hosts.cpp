/*
 * Supplies the host names the providers connect to. Each comes from a build definition, which a
 * development build lets an environment variable replace if its value passes is_host_and_port. The
 * choice is made on the first call for a host and kept, so later changes to the variable have no
 * effect.
 */
#include "vokari/providers/provider_hosts.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include "vokari/core/log.hpp"
#include <fmt/format.h>

#if !defined(VOKARI_DOUBAO_HOST) || !defined(VOKARI_GEMINI_HOST) || !defined(VOKARI_OPENAI_HOST) ||          \
    !defined(VOKARI_QWEN_BEIJING_HOST) || !defined(VOKARI_QWEN_INTL_HOST) ||                                    \
    !defined(VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN) || !defined(VOKARI_QWEN_INTL_WORKSPACE_DOMAIN)
#error "the service hosts come from the build (libs/vokari-providers/CMakeLists.txt)"
#endif

namespace vokari::providers::hosts {

constinit const std::string_view kQwenBeijingWorkspaceDomain = VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN;
constinit const std::string_view kQwenIntlWorkspaceDomain = VOKARI_QWEN_INTL_WORKSPACE_DOMAIN;

bool is_host_and_port(std::string_view text) {
    const auto colon = text.find(':');
    // With no colon the position is npos, and substr then takes the whole text as the host.
    const std::string_view host = text.substr(0, colon);
    auto name_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; };
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-')
        return false;
    for (char c : host)
        if (!name_char(c)) return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view port = text.substr(colon + 1);
    // Five digits at most keep the value under 100000, so the sum cannot overflow; "70000" passes
    // here and fails the range below.
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

namespace {

std::string chosen(const char* variable, std::string_view built) {
#ifdef VOKARI_DEV_SERVICE
    // A variable set to nothing counts as unset and is not logged.
    if (const char* given = std::getenv(variable); given && *given) {
        if (is_host_and_port(given)) return given;
        log::err(fmt::format("{} ignored: not a host with a port at most", variable));
    }
#else
    (void)variable;
#endif
    return std::string(built);
}

// Read once per host: the environment does not change under a running program.
template <int Host>
std::string_view once(const char* variable, std::string_view built) {
    // Each Host number makes its own instantiation with its own static. Two hosts sharing a number
    // would both get the name chosen first.
    static const std::string host = chosen(variable, built);
    // The view stays valid because the static string lives until the program ends.
    return host;
}

}  // namespace

std::string_view doubao() { return once<0>("VOKARI_DEV_DOUBAO_HOST", VOKARI_DOUBAO_HOST); }
std::string_view gemini() { return once<1>("VOKARI_DEV_GEMINI_HOST", VOKARI_GEMINI_HOST); }
std::string_view openai() { return once<2>("VOKARI_DEV_OPENAI_HOST", VOKARI_OPENAI_HOST); }
// Both Qwen hosts read the same variable, so one override moves the two together; unset, each
// keeps its own built-in name.
std::string_view qwen_beijing() { return once<3>("VOKARI_DEV_QWEN_HOST", VOKARI_QWEN_BEIJING_HOST); }
std::string_view qwen_intl() { return once<4>("VOKARI_DEV_QWEN_HOST", VOKARI_QWEN_INTL_HOST); }

}  // namespace vokari::providers::hosts
