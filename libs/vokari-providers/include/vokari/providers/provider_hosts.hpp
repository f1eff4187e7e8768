#pragma once
// The services' own hosts. They are build settings (CMake cache values of the same names as the
// definitions in provider_hosts.cpp), so a build can point at other hosts without code changes.
#include <string_view>

namespace vokari::providers::hosts {

extern const std::string_view kDoubao;
extern const std::string_view kGemini;
extern const std::string_view kOpenAi;
extern const std::string_view kQwenBeijing;
extern const std::string_view kQwenIntl;
// Workspace-scoped hosts are "<workspace id>" followed by these domains.
extern const std::string_view kQwenBeijingWorkspaceDomain;
extern const std::string_view kQwenIntlWorkspaceDomain;

}  // namespace vokari::providers::hosts
