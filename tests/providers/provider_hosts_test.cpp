// What a build setting or a development build's VOKARI_DEV_*_HOST may hold: a host and a port at
// most, nothing that would change the rest of a service's address.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "vokari/providers/provider_hosts.hpp"
#include "vokari/providers/runtime.hpp"

namespace {

using vokari::providers::hosts::is_host_and_port;

TEST(ServiceHosts, OnlyAHostWithAPortAtMostIsTaken) {
    // The taken rows mark the edges: ports 1 and 65535 pass, while 0 and 65536 do not. A colon has
    // to be followed by a port of digits only, letters have to be lower case, and a dot or hyphen
    // may not open the name.
    const std::pair<const char*, bool> cases[] = {
        {"api.openai.com", true},
        {"127.0.0.1:28431", true},
        {"relay.vokari.test:65535", true},
        {"localhost:1", true},
        {"", false},
        {":443", false},
        {"host:", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:123456", false},
        {"host:44a", false},
        {"host:443:1", false},
        {"Api.OpenAI.com", false},
        {".example.com", false},
        {"example.com.", false},
        {"-example.com", false},
        {"evil.example/path?x=", false},
        {"user@evil.example", false},
        {"evil.example#", false},
        {"a b", false},
        {"[::1]:443", false},
    };
    for (const auto& [text, taken] : cases) EXPECT_EQ(is_host_and_port(text), taken) << '"' << text << '"';
    // The built-in hosts have to pass the same check that a replacement would.
    for (auto host : {vokari::providers::hosts::doubao(), vokari::providers::hosts::gemini(),
                      vokari::providers::hosts::openai(), vokari::providers::hosts::qwen_beijing(),
                      vokari::providers::hosts::qwen_intl()})
        EXPECT_TRUE(is_host_and_port(host)) << host;
}

// This build, as the program users run, has no development switch: the development variables
// neither move a service nor add a root.
TEST(ServiceHostsWithoutTheDevelopmentSwitch, IgnoreTheDevelopmentVariables) {
#ifdef VOKARI_DEV_SERVICE_BUILD
    // The skip leaves the test here, so no variable is set and no file is written.
    GTEST_SKIP() << "a development build reads them";
#endif
    namespace fs = std::filesystem;
    // The random suffix keeps test processes that run at the same time from sharing one file.
    const fs::path pem = fs::temp_directory_path() / ("vokari-dev-trust-" + std::to_string(std::random_device{}()));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything could read it.
    std::ofstream(pem) << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    // One Qwen variable stands against two hosts: both the Beijing and the international one are
    // checked below.
    const std::pair<const char*, std::string> given[] = {
        {"VOKARI_DEV_DOUBAO_HOST", "127.0.0.1:9"}, {"VOKARI_DEV_GEMINI_HOST", "127.0.0.1:9"},
        {"VOKARI_DEV_OPENAI_HOST", "127.0.0.1:9"}, {"VOKARI_DEV_QWEN_HOST", "127.0.0.1:9"},
        {"VOKARI_DEV_TRUST_PEM", pem.string()}};
    for (const auto& [name, value] : given) ::setenv(name, value.c_str(), 1);
    namespace hosts = vokari::providers::hosts;
    for (auto host : {hosts::doubao(), hosts::gemini(), hosts::openai(), hosts::qwen_beijing(), hosts::qwen_intl()})
        EXPECT_NE(host, "127.0.0.1:9");
    EXPECT_EQ(vokari::providers::runtime::development_roots_pem(), "");
    // The environment belongs to the whole process, so later tests would see these values. The
    // checks above are EXPECTs, which do not leave the test, so this runs after a failed check
    // too.
    for (const auto& [name, value] : given) ::unsetenv(name);
    fs::remove(pem);
}

}  // namespace
