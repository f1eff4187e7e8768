/*
 * Checks the audio process list from parsing up to the host run. The first tests feed text and
 * rows straight to the parser, the pid reader and the source builder, so they start no process.
 * The ProcessListRun tests start the fake host, whose behaviour is chosen through FAKE_HOST_MODE,
 * a variable of the test process that the host inherits. FakeHostEnv therefore has to stay alive
 * until the run has returned, since its destructor clears the variables and deletes the folder.
 */
#include <gtest/gtest.h>

#include "devices/process_list.hpp"
#include "host_support.hpp"

namespace vokari::devices {
namespace {

using test::FakeHostEnv;

std::vector<std::string> labels(const std::vector<ListenSource>& sources) {
    std::vector<std::string> out;
    for (const auto& s : sources) out.push_back(listen_source_label(s));
    return out;
}

// Start time 1 and active are the same for each row unless a test passes another start, so two
// rows differ only in what the test spells out.
ProcessRow row(std::string id, std::string label, std::string exe, std::optional<std::uint64_t> start = 1) {
    return ProcessRow{std::move(id), std::move(label), std::move(exe), start, true};
}

TEST(ProcessRows, ReadsObjectsAndArraysStrictly) {
    // The adjacent literals join into one array holding both row forms: an object with its keys in
    // any order and an unknown key, and a bare list read as id, label, exe, start time, active. A
    // null start time becomes an empty optional, and whitespace after the array is accepted.
    auto rows = parse_process_rows(
        R"([{"active":true,"exe":"C:\\Apps\\Player.exe","extra":{"x":[1]},"id":"pid:1234","label":"Player","start_time":1},)"
        R"( ["pid:7","Other","/usr/bin/other",null,false]])"
        "\r\n\t ");
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].exe, "C:\\Apps\\Player.exe");
    EXPECT_EQ((*rows)[0].start_time, 1u);
    EXPECT_EQ((*rows)[1].label, "Other");
    EXPECT_FALSE((*rows)[1].start_time.has_value());

    // Refused: a repeated key, a missing required key, a negative or fractional start time,
    // text after the array.
    for (const char* bad : {
             R"([{"id":"pid:1","id":"pid:2","label":"a","exe":"e","active":true}])",
             R"([{"id":"pid:1","label":"a","active":true}])",
             R"([{"id":"pid:1","label":"a","exe":"e","start_time":-1,"active":true}])",
             R"([{"id":"pid:1","label":"a","exe":"e","start_time":1.5,"active":true}])",
             "[] x",
         }) {
        auto r = parse_process_rows(bad);
        EXPECT_FALSE(r.has_value()) << bad;
    }
    auto missing = parse_process_rows(R"([{"id":"pid:1","label":"a","active":true}])");
    EXPECT_NE(missing.error().message.find("missing field `exe`"), std::string::npos) << missing.error().message;
    auto trailing = parse_process_rows("[]\nx");
    EXPECT_NE(trailing.error().message.find("line 2"), std::string::npos) << trailing.error().message;
}

TEST(ProcessRows, PidParsing) {
    // The number may carry a sign but must fill the rest of the text and fit 32 bits: 2147483647
    // passes and 2147483648 does not. The lowest value is written as -2147483647 - 1 because
    // 2147483648 is no int literal.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"pid:1234", 1234}, {"pid:+5", 5},        {"pid:-5", -5},        {"pid:2147483647", 2147483647},
        {"pid:", {}},       {"pid:+", {}},        {"1234", {}},          {"pid:x1", {}},
        {"pid:1 ", {}},     {"pid:2147483648", {}}, {"pid:-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_row_pid(text), want) << text;
}

TEST(ProcessRows, SourcesAreSortedUniqueAndNeverOurOwn) {
    const std::vector<ProcessRow> rows = {
        row("pid:1", "b", "/apps/b"),
        row("pid:2", "a", "/apps/a"),
        row("pid:3", "B", "/apps/B"),
        row("1234", "dropped", "/apps/x"),
        row("pid:x1", "dropped", "/apps/y"),
        row("pid:10", "dup", "/apps/dup"),
        row("pid:11", "dup", "/apps/dup"),
        // Our own program runs two processes: neither is offered.
        row("pid:500", "Vokari", "/apps/vokari"),
        row("pid:501", "Vokari", "/apps/vokari"),
    };
    // Own pid is 500. Capital B sorts before a, so the order is by character code, not by
    // alphabet. Ids without a valid pid are dropped, and of the two dup rows, alike but for the
    // pid, neither is kept.
    EXPECT_EQ(labels(sources_from_rows(rows, 500, false)),
              (std::vector<std::string>{"关闭", "系统声音（所有应用）", "B (3)", "a (2)", "b (1)"}));
    // With the last argument true the meeting bus is offered between off and system, even when
    // there are no rows.
    auto ready = sources_from_rows({}, 1, true);
    EXPECT_EQ(ready, (std::vector<ListenSource>{ListenSource::off(), ListenSource::meeting_bus(), ListenSource::system()}));

    auto one = sources_from_rows({row("pid:1234", "Player", "C:\\Apps\\Player.exe")}, 1, false);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[2], ListenSource::process(1, "C:\\Apps\\Player.exe", "Player", 1234));
    // The key is built from the program's path and leaves the pid out, while the label shows the
    // pid.
    EXPECT_EQ(listen_source_key(one[2]), "app:C:\\Apps\\Player.exe");
    EXPECT_EQ(listen_source_label(one[2]), "Player (1234)");

    // Equal labels keep the host's order.
    auto same = sources_from_rows({row("pid:7", "x", "/b"), row("pid:7", "x", "/a")}, 1, false);
    // Both labels read "x (7)", so a tie broken by path would put /a first. The shared pid does
    // not make them duplicates.
    ASSERT_EQ(same.size(), 4u);
    EXPECT_EQ(same[2].exe, "/b");
    EXPECT_EQ(same[3].exe, "/a");
}

TEST(ProcessListRun, RunsTheHostWithListAlone) {
    FakeHostEnv env;
    env.set("FAKE_HOST_MODE",
            "list:" + env.write("list.json", R"([{"id":"pid:42","label":"P","exe":"/p","start_time":9,"active":true}])" "\n")
                          .string());
    auto sources = audio_sources::list_audio_processes(test::fake_host(), 1);
    ASSERT_TRUE(sources.has_value()) << sources.error().message;
    // The whole vector is compared, so an extra argument would fail here as well.
    EXPECT_EQ(env.argv(), std::vector<std::string>{"--list"});
    ASSERT_EQ(sources->size(), 3u);
    EXPECT_EQ((*sources)[2].pid, 42);
}

TEST(ProcessListRun, SizeLimitIsExact) {
    FakeHostEnv env;
    // 1048576 is 1024 * 1024 bytes. Output of exactly that size must still be read and parsed,
    // here to an empty list; one byte more is refused with the size error.
    env.set("FAKE_HOST_MODE", "bytes:1048576");
    auto at_limit = run_process_list(test::fake_host());
    ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message;
    EXPECT_TRUE(at_limit->empty());
    env.set("FAKE_HOST_MODE", "bytes:1048577");
    auto over = run_process_list(test::fake_host());
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message, "audio process list exceeds size limit");
}

TEST(ProcessListRun, Failures) {
    FakeHostEnv env;
    env.set("FAKE_HOST_MODE", "exit:3");
    auto exited = run_process_list(test::fake_host());
    ASSERT_FALSE(exited.has_value());
    EXPECT_EQ(exited.error().message, "audio process list exited exit code: 3");

    env.set("FAKE_HOST_MODE", "hang");
    // Only the time limit is shortened, to keep the hanging case quick; the other limits keep
    // their defaults.
    ProcessListLimits quick;
    quick.time_limit = std::chrono::milliseconds(300);
    auto hung = run_process_list(test::fake_host(), quick);
    ASSERT_FALSE(hung.has_value());
    EXPECT_EQ(hung.error().message, "audio process list timed out");

    env.set("FAKE_HOST_MODE", "list:" + env.write("bad.json", "[] trailing").string());
    EXPECT_FALSE(run_process_list(test::fake_host()).has_value());

    // Error 2 is ENOENT: the program could not be started at all, and the system's own reason must
    // reach the message.
    auto missing = run_process_list("/nonexistent/vokari-audio-host");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message.find("(os error 2)"), std::string::npos) << missing.error().message;
}

}  // namespace
}  // namespace vokari::devices
