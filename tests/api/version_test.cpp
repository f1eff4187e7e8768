/*
 * Checks what the client says about its own release and how it judges releases and addresses
 * offered to it. One table orders pairs of releases, others decide which download addresses and
 * which whole notices are acceptable, and a further test maps region ids to origins. The address
 * tests build on official_web_hosts, so they follow the hosts the program is built with.
 * valid_notice in turn uses official_url, so a fault in the address check also shows up in the
 * notice table.
 */
#include "vokari/api/version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vokari::api {
namespace {

TEST(ClientVersion, ReleaseAndHeaders) {
    // The same release appears as a value, as text with the build in brackets and as two headers;
    // a new release has to change all of these literals together.
    EXPECT_EQ(client_version(), (Release{"0.1.8", 2026102801}));
    EXPECT_EQ(client_version_text(), "0.1.8 (2026102801)");
    HeaderList headers = client_version_headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"x-vokari-client-version", "0.1.8"}));
    EXPECT_EQ(headers[1], (std::pair<std::string, std::string>{"x-vokari-client-build", "2026102801"}));
}

// Gives the enumerators names so that a failed comparison prints words and not numbers.
const char* order_name(VersionOrder o) {
    switch (o) {
        case VersionOrder::Less: return "less";
        case VersionOrder::Equal: return "equal";
        case VersionOrder::Greater: return "greater";
        case VersionOrder::NotComparable: return "not comparable";
    }
    return "?";
}

TEST(CompareVersions, Table) {
    struct Case {
        Release a;
        Release b;
        VersionOrder expected;
    };
    // The prefix 1.0.0- is 6 bytes, so these come to 65 and 64 bytes: one over the accepted length
    // and exactly at it.
    const std::string v65 = "1.0.0-" + std::string(59, 'a');
    const std::string v64 = "1.0.0-" + std::string(58, 'a');
    // Numeric parts compare as numbers, so 0.1.8 is below 0.1.10, and with no 64-bit ceiling:
    // 18446744073709551616 is above 18446744073709551615. The build number decides between equal
    // versions, and text after + takes no part, so 0.1.8+x with build 5 is above 0.1.8 with build
    // 4. A malformed or overlong version on either side gives NotComparable. A leading zero spoils
    // a prerelease part made of digits, such as 01, but not one holding a letter, such as 01x.
    const Case cases[] = {
        {{"0.1.8", 1}, {"0.1.10", 1}, VersionOrder::Less},
        {{"0.2.0", 1}, {"0.1.99", 1}, VersionOrder::Greater},
        {{"1.0.0-beta", 1}, {"1.0.0", 1}, VersionOrder::Less},
        {{"1.0.0-alpha.2", 1}, {"1.0.0-alpha.10", 1}, VersionOrder::Less},
        {{"1.0.0-alpha", 1}, {"1.0.0-alpha.1", 1}, VersionOrder::Less},
        {{"1.0.0-alpha.1", 1}, {"1.0.0-alpha.beta", 1}, VersionOrder::Less},
        {{"1.0.0-beta.11", 1}, {"1.0.0-beta.2", 1}, VersionOrder::Greater},
        {{"1.0.0-rc.1", 1}, {"1.0.0-beta.11", 1}, VersionOrder::Greater},
        {{"1.0.0-Beta", 1}, {"1.0.0-beta", 1}, VersionOrder::Less},  // ASCII order
        {{"0.1.8+x", 5}, {"0.1.8", 4}, VersionOrder::Greater},
        {{"0.1.8+x", 4}, {"0.1.8+y", 4}, VersionOrder::Equal},
        {{"0.1.8", 4}, {"0.1.8", 5}, VersionOrder::Less},
        {{"0.1.8", 0}, {"0.1.8", UINT64_MAX}, VersionOrder::Less},
        {{"0.1.8", 3}, {"0.1.8", 3}, VersionOrder::Equal},
        {{"18446744073709551616.0.0", 1}, {"18446744073709551615.0.0", 1}, VersionOrder::Greater},
        {{v64, 1}, {v64, 1}, VersionOrder::Equal},
        {{v65, 1}, {"1.0.0", 1}, VersionOrder::NotComparable},
        {{"1.0.0", 1}, {v65, 1}, VersionOrder::NotComparable},
        {{"v0.1.8", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.01.8", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8-01", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8-", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8-a..b", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8+", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8+a_b", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8.1", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{" 0.1.8", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"", 1}, {"0.1.8", 1}, VersionOrder::NotComparable},
        {{"0.1.8-0a.01x+001", 1}, {"0.1.8-0a.01x", 1}, VersionOrder::Equal},
    };
    for (const Case& c : cases) {
        // Wrapping one side in std::string makes this compare the characters; two const char*
        // would be compared as pointers.
        EXPECT_EQ(order_name(compare_versions(c.a, c.b)), std::string(order_name(c.expected)))
            << c.a.version << "/" << c.a.build << " vs " << c.b.version << "/" << c.b.build;
    }
}

// The rest is joined straight to the second official host, so it has to bring its own leading
// slash.
std::string official_url(std::string_view rest = "/download/vokari-0.1.9.exe") {
    return "https://" + std::string(official_web_hosts().second) + std::string(rest);
}

TEST(OfficialDownloadUrl, Table) {
    auto [cn, sg] = official_web_hosts();
    const std::string host(sg);
    struct Case {
        std::string url;
        bool expected;
    };
    // An address is judged by its parsed parts, not by its prefix. Missing or backward slashes
    // after https: and blanks around the text are tolerated, and :0443 is port 443. Empty
    // credentials before the @ pass, but a user name or a password fails. In the row with a
    // backslash before the @, the backslash ends the host, which is therefore evil.example.
    // Control characters fail, even a trailing tab.
    const Case cases[] = {
        {official_url(), true},
        {"https://" + std::string(cn) + "/x", true},
        {"https://" + host, true},
        {"https://" + host + ":443/a?b=c#d", true},
        {"https://" + host + ":0443/", true},
        {"https://" + host + ":/", true},
        {"HTTPS://" + host + "/", true},
        {"https:" + host + "/", true},
        {"https:\\\\" + host + "/", true},
        {"  https://" + host + "/  ", true},
        {"https://@" + host + "/", true},
        {"https://:@" + host + "/", true},
        {"http://" + host + "/", false},
        {"https://" + host + ":8443/", false},
        {"https://" + host + ":99999/", false},
        {"https://" + host + ":44a/", false},
        {"https://user@" + host + "/", false},
        {"https://:pw@" + host + "/", false},
        {"https://@@" + host + "/", false},
        {"https://evil" + host + "/", false},
        {"https://evil." + host + "/", false},
        {"https://" + host + ".evil.example/", false},
        {"https://" + host + "./", false},
        {"https://" + host + "@evil.example/", false},
        {"https://evil.example\\@" + host + "/", false},
        {"https://127.0.0.1/", false},
        {"https://[::1]/", false},
        {"https:///", false},
        {"https://", false},
        {"//" + host + "/", false},
        {host + "/", false},
        {"", false},
        {"https://" + host + "/\x01", false},
        {"https://" + host + "/\t", false},
        {"https://" + host + "/\xc2\x85", false},     // U+0085, a C1 control
        {"https://" + host + "/\xff", false},         // not UTF-8
        {"https://" + host + "/\xe4\xb8\xad", true},  // non-ASCII path
    };
    for (const Case& c : cases) EXPECT_EQ(is_official_download_url(c.url), c.expected) << c.url;
}

TEST(OfficialDownloadUrl, LengthIsCheckedInBytes) {
    // The padding tops the address up to exactly 2048 bytes; one more letter makes 2049 and is
    // refused.
    std::string base = official_url("/");
    std::string at_limit = base + std::string(2048 - base.size(), 'a');
    ASSERT_EQ(at_limit.size(), 2048u);
    EXPECT_TRUE(is_official_download_url(at_limit));
    EXPECT_FALSE(is_official_download_url(at_limit + "a"));
}

TEST(OfficialDownloadUrl, PercentEncodedAndUpperCaseHostsAreParsed) {
    std::string host(official_web_hosts().second);
    std::string upper;
    // In ASCII a capital letter is 32 below its small one, so a (97) becomes A (65); dots, digits
    // and hyphens stay as they are.
    for (char c : host) upper.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    EXPECT_TRUE(is_official_download_url("https://" + upper + "/"));
    // Writes the first host byte as % and two hex digits, high half first: the letter a, 0x61,
    // would become %61. The host has to match after decoding.
    std::string encoded = "%" + std::string(1, "0123456789ABCDEF"[host[0] >> 4]) +
                          std::string(1, "0123456789ABCDEF"[host[0] & 15]) + host.substr(1);
    EXPECT_TRUE(is_official_download_url("https://" + encoded + "/"));
}

TEST(RegionOrigins, OnlyExactRegionIds) {
    auto cn = official_region_origin("cn-shanghai-1");
    auto sg = official_region_origin("sg-1");
    ASSERT_TRUE(cn);
    ASSERT_TRUE(sg);
    EXPECT_TRUE(cn->starts_with("https://"));
    EXPECT_EQ(*sg, "https://" + std::string(official_web_hosts().second));
    EXPECT_EQ(*official_service_origin("sg-1"), *sg);
    EXPECT_EQ(*official_service_origin("cn-shanghai-1"), "https://" + std::string(official_web_hosts().first));
    // With no slash at the end, a path that begins with one can be appended directly.
    EXPECT_FALSE(cn->ends_with("/"));
    // Near misses in letter case, number or a trailing blank get no origin from either function.
    for (const char* region : {"SG-1", "CN-SHANGHAI-1", "sg-2", "", "sg-1 "}) {
        EXPECT_FALSE(official_region_origin(region)) << region;
        EXPECT_FALSE(official_service_origin(region)) << region;
    }
}

// The baseline each row starts from. It passes is_valid_release unchanged, so a refusal comes from
// the row's own edit.
Notice valid_notice() {
    return Notice{"rel-0.1.9", Release{"0.1.9", 2026110101}, "Vokari 0.1.9", "Fixes.\nMore fixes.", official_url(),
                  false};
}

TEST(ValidRelease, Table) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(Notice&);
        bool expected;
    };
    // Line breaks, DEL and C1 controls are refused in a title, while a message may hold controls
    // other than NUL. The NUL row gives the length 3, because a bare literal would be cut at the
    // NUL and leave a one-letter message.
    const Case cases[] = {
        {"valid", [](Notice&) {}, true},
        {"required is not checked", [](Notice& n) { n.required = true; }, true},
        {"build is not checked", [](Notice& n) { n.latest.build = 0; }, true},
        {"id of 96 bytes", [](Notice& n) { n.id = std::string(96, 'a'); }, true},
        {"id of 97 bytes", [](Notice& n) { n.id = std::string(97, 'a'); }, false},
        {"empty id", [](Notice& n) { n.id.clear(); }, false},
        {"id with a blank", [](Notice& n) { n.id = "rel 1"; }, false},
        {"id beginning with a hyphen", [](Notice& n) { n.id = "-rel"; }, true},
        {"id of marks only", [](Notice& n) { n.id = "._-"; }, true},
        {"id with non-ASCII", [](Notice& n) { n.id = "r\xc3\xa9l"; }, false},
        {"version not semantic", [](Notice& n) { n.latest.version = "v0.1.9"; }, false},
        {"version of 65 bytes", [](Notice& n) { n.latest.version = "1.0.0-" + std::string(59, 'a'); }, false},
        {"title of 160 characters", [](Notice& n) { n.title = std::string(160, 'a'); }, true},
        {"title of 161 characters", [](Notice& n) { n.title = std::string(161, 'a'); }, false},
        {"title of 160 Chinese characters",
         [](Notice& n) {
             n.title.clear();
             // This character is three bytes in UTF-8, so the title has 480 bytes and still
             // passes: the limit of 160 counts characters.
             for (int i = 0; i < 160; ++i) n.title += "新";
         },
         true},
        {"title of 161 Chinese characters",
         [](Notice& n) {
             n.title.clear();
             for (int i = 0; i < 161; ++i) n.title += "新";
         },
         false},
        {"title of blanks", [](Notice& n) { n.title = "   "; }, false},
        {"title of ideographic spaces", [](Notice& n) { n.title = "\xe3\x80\x80\xe3\x80\x80"; }, false},
        {"empty title", [](Notice& n) { n.title.clear(); }, false},
        {"title with a line break", [](Notice& n) { n.title = "a\nb"; }, false},
        {"title with DEL", [](Notice& n) { n.title = "a\x7f"; }, false},
        {"title with a C1 control", [](Notice& n) { n.title = "a\xc2\x9f"; }, false},
        {"title with padding", [](Notice& n) { n.title = "  New  "; }, true},
        {"title not UTF-8", [](Notice& n) { n.title = "a\xc0\x80"; }, false},
        {"message with line breaks and tabs", [](Notice& n) { n.message = "a\r\n\tb"; }, true},
        {"message of 6000 characters", [](Notice& n) { n.message = std::string(6000, 'm'); }, true},
        {"message of 6001 characters", [](Notice& n) { n.message = std::string(6001, 'm'); }, false},
        {"message of blanks", [](Notice& n) { n.message = " \n\t "; }, false},
        {"message with NUL", [](Notice& n) { n.message = std::string("a\0b", 3); }, false},
        {"message with other controls", [](Notice& n) { n.message = "a\x01\x7f"; }, true},
        {"download over http", [](Notice& n) { n.download_url = "http://example.com/"; }, false},
    };
    for (const Case& c : cases) {
        Notice n = valid_notice();
        c.change(n);
        EXPECT_EQ(is_valid_release(n), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace vokari::api
