// What a build setting or a development build's VOKARI_DEV_*_HOST may hold: a host and a port at
// most, nothing that would change the rest of a service's address.
#include <gtest/gtest.h>

#include "vokari/providers/provider_hosts.hpp"

namespace {

using vokari::providers::hosts::is_host_and_port;

TEST(ServiceHosts, OnlyAHostWithAPortAtMostIsTaken) {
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
    for (auto host : {vokari::providers::hosts::doubao(), vokari::providers::hosts::gemini(),
                      vokari::providers::hosts::openai(), vokari::providers::hosts::qwen_beijing(),
                      vokari::providers::hosts::qwen_intl()})
        EXPECT_TRUE(is_host_and_port(host)) << host;
}

}  // namespace
