#pragma once
// The services' own hosts. They are build settings (CMake cache values of the same names as the
// definitions in provider_hosts.cpp), so a build can point at other hosts without code changes.
// A development build (VOKARI_DEV_SERVICE) takes each one from its VOKARI_DEV_*_HOST variable
// where that is set, so that local fake services can listen on any free port; a release build
// never reads those variables.
#include <string_view>

namespace vokari::providers::hosts {

std::string_view doubao();    // VOKARI_DEV_DOUBAO_HOST
std::string_view gemini();    // VOKARI_DEV_GEMINI_HOST
std::string_view openai();    // VOKARI_DEV_OPENAI_HOST
std::string_view qwen_beijing();  // VOKARI_DEV_QWEN_HOST, for both regions
std::string_view qwen_intl();
// Workspace-scoped hosts are "<workspace id>" followed by these domains.
extern const std::string_view kQwenBeijingWorkspaceDomain;
extern const std::string_view kQwenIntlWorkspaceDomain;

// A lower-case host name or IPv4 address with a port at most, as the build settings must be:
// nothing else may become part of a service's address.
bool is_host_and_port(std::string_view text);

}  // namespace vokari::providers::hosts
