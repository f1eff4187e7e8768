/*
 * Pins how proxy settings become a choice of proxy for one host. An address string is parsed, a
 * matcher built from an environment picks the proxy or bypasses it, and registry values fill the
 * fields the environment leaves empty. The cases work on hand-built values, except the last, which
 * changes the real process environment and has to put it back.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "vokari/providers/proxy_settings.hpp"

namespace vokari::providers {
namespace {

TEST(ProxyAddressParse, SchemesPortsAndCredentials) {
    auto p = parse_proxy_address("proxy:3128");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "http");
    EXPECT_EQ(p->host, "proxy");
    EXPECT_EQ(p->port, 3128);
    EXPECT_EQ(p->basic_auth, std::nullopt);

    // The %40 in the password is decoded to @ before the pair is Base64-encoded. The brackets stay
    // in the host, which keeps the colons of ::1 apart from the one before the port.
    p = parse_proxy_address("http://user:p%40ss@[::1]:3128/");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, "[::1]");
    EXPECT_EQ(p->port, 3128);
    EXPECT_EQ(p->basic_auth, "Basic dXNlcjpwQHNz");  // user:p@ss
    EXPECT_EQ(p->display(), "http://[::1]:3128");    // never the credentials

    // The scheme is folded to lower case, and a missing port stays empty here instead of being
    // filled with a default.
    p = parse_proxy_address("SOCKS5://10.0.0.1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "socks5");
    EXPECT_EQ(p->port, std::nullopt);

    // Each address breaks a different rule: an unsupported scheme, nothing at all, no host, a port
    // above 65535, and a letter after the port digits.
    for (auto bad : {"ftp://proxy:21", "", "http://:8080", "http://proxy:99999", "http://proxy:80x"})
        EXPECT_EQ(parse_proxy_address(bad), std::nullopt) << bad;
}

TEST(ProxyMatcherTest, SchemeSpecificThenAll) {
    ProxyEnvironment env;
    env.https = "proxy:3128";
    ProxyMatcher m(env);
    EXPECT_EQ(m.proxy_for(true, "h")->host, "proxy");
    EXPECT_EQ(m.proxy_for(false, "h"), std::nullopt);  // ws uses HTTP_PROXY only

    env = {};
    env.http = "hp:1";
    env.all = "ap:2";
    ProxyMatcher m2(env);
    EXPECT_EQ(m2.proxy_for(false, "h")->host, "hp");
    EXPECT_EQ(m2.proxy_for(true, "h")->host, "ap");

    // The flag also silences the `all` entry, which gave "ap" for the same call one step earlier.
    env.request_method = true;
    EXPECT_EQ(ProxyMatcher(env).proxy_for(true, "h"), std::nullopt);
}

TEST(ProxyMatcherTest, BypassList) {
    ProxyEnvironment env;
    env.all = "p:1";
    // A name covers itself and its subdomains, with or without a leading dot, but only at a dot
    // boundary, so badexample.com is not bypassed. A range compares prefix bits: /8 on fd00::
    // looks at the first byte, so fd12::1 matches and fe80::1 does not.
    env.no_proxy = "example.com, .internal.test,10.0.0.0/8,192.168.1.7,::1,[fd00::]/8";
    ProxyMatcher m(env);
    struct Case {
        const char* host;
        bool bypassed;
    };
    std::vector<Case> cases{
        {"example.com", true},      {"api.example.com", true},  {"API.Example.COM", true},
        {"badexample.com", false},  {"internal.test", true},    {"a.internal.test", true},
        {"xinternal.test", false},  {"10.1.2.3", true},         {"11.1.2.3", false},
        {"192.168.1.7", true},      {"192.168.1.8", false},     {"[fd12::1]", true},
        {"fe80::1", false},         {"[::1]", true},            {"other.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(m.bypassed(c.host), c.bypassed) << c.host;

    env.no_proxy = "*";
    EXPECT_EQ(ProxyMatcher(env).proxy_for(true, "anything"), std::nullopt);
}

TEST(RegistrySettings, FillWhatTheEnvironmentLeavesEmpty) {
    // Semicolons become commas and a leading "*." is dropped. "<local>" and "10.*" do not start
    // that way and pass through unchanged.
    EXPECT_EQ(registry_bypass_list("*.local;<local>;10.*;*.corp.example"), "local,<local>,10.*,corp.example");

    RegistryProxySettings reg{1, "10.0.0.1:8080", "*.corp"};
    auto env = merge_proxy_settings({}, reg);
    EXPECT_EQ(env.http, "10.0.0.1:8080");
    EXPECT_EQ(env.https, "10.0.0.1:8080");
    EXPECT_EQ(env.no_proxy, "corp");
    auto p = ProxyMatcher(env).proxy_for(true, "h");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, "10.0.0.1");
    EXPECT_EQ(p->port, 8080);
    EXPECT_EQ(ProxyMatcher(env).proxy_for(true, "a.corp"), std::nullopt);

    ProxyEnvironment own;
    own.https = "mine:1";
    EXPECT_EQ(merge_proxy_settings(own, reg).https, "mine:1");

    // With the switch at 0 the server address is still present but must not be used.
    reg.proxy_enable = 0;
    EXPECT_EQ(ProxyMatcher(merge_proxy_settings({}, reg)).proxy_for(true, "h"), std::nullopt);
}

TEST(RegistrySettings, EmptyOnThisSystemAndInjectable) {
    EXPECT_EQ(read_registry_proxy_settings(), std::nullopt);
    const char* vars[] = {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                          "all_proxy",  "NO_PROXY",   "no_proxy",    "REQUEST_METHOD"};
    // The values are copied into strings because a pointer from getenv may not survive the later
    // setenv and unsetenv calls.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (auto v : vars) {
        const char* old = std::getenv(v);
        saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        ::unsetenv(v);
    }
    const RegistrySource registry = [] { return RegistryProxySettings{1, "10.0.0.1:8080", std::nullopt}; };
    EXPECT_EQ(read_proxy_environment(registry).https, "10.0.0.1:8080");
    // The environment wins, upper case before lower case.
    ::setenv("https_proxy", "lower:1", 1);
    EXPECT_EQ(read_proxy_environment(registry).https, "lower:1");
    ::setenv("HTTPS_PROXY", "upper:1", 1);
    EXPECT_EQ(read_proxy_environment(registry).https, "upper:1");
    ::setenv("REQUEST_METHOD", "GET", 1);
    EXPECT_TRUE(read_proxy_environment(registry).request_method);
    // An empty optional means the variable was absent, so it is unset again, not set to "". The
    // checks above are all EXPECT, so a failed one still reaches this restore.
    for (auto& [n, v] : saved) v ? (void)::setenv(n, v->c_str(), 1) : (void)::unsetenv(n);
}

}  // namespace
}  // namespace vokari::providers
