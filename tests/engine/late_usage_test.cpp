// The final usage of a stopped session against a real Qwen session over TLS, from a service that
// confirms it late: after the session's reader would have given up on its own, but within the
// usage wait. The bill must still carry it.
#include "vokari/engine/drive.hpp"

#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "qwen_drive.hpp"

namespace vokari::engine::drive {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

bool has_type(const peers::WsConnection& c, const std::string& type) {
    for (const auto& text : c.texts()) {
        auto j = Json::parse(text, nullptr, false);
        if (j.is_object() && j.value("type", "") == type) return true;
    }
    return false;
}

TEST(LateUsage, AConfirmationAfterTheReadersDrainButWithinTheWaitFeedsTheBill) {
    peers::QwenPeer::Script script;
    script.captions.clear();
    script.finish_answers = false;  // answered below, late
    peers::QwenPeer peer(script);

    test::Runtime rt;
    test_qwen::QwenDrive drive;
    DriveInputs in = drive.inputs(peer);
    ASSERT_TRUE(in.provider);
    auto& stop = drive.stop;
    auto& usage = drive.usage;
    // The product waits 5 s; a wait far past the late answer keeps a slow machine from failing the
    // test, while a reader that ends the event stream at its own 2 s still fails it.
    in.timings.usage_wait = 60s;
    auto task = spawn(rt.strand, drive_session(std::move(in), "bill", usage.first));

    ASSERT_TRUE(rt.run_until([&] { return peer.server().connection_count() > 0; }));
    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(rt.run_until([&] { return has_type(*conn, "input_audio_buffer.append"); }));
    stop.send(true);

    // The service confirms 3 s after the finish request: later than the reader's own 2 s.
    std::thread late([conn] {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!has_type(*conn, "session.finish") && std::chrono::steady_clock::now() < until) {
            (void)conn->wait_frames(conn->frames().size() + 1, 100ms);
        }
        std::this_thread::sleep_for(3s);
        Json usage_json{{"total_tokens", 10}, {"input_tokens", 5}, {"output_tokens", 5},
                        {"input_tokens_details", {{"audio_tokens", 5}, {"text_tokens", 0}}},
                        {"output_tokens_details", {{"audio_tokens", 3}, {"text_tokens", 2}}}};
        conn->send_text(Json{{"type", "response.done"},
                             {"response", {{"id", "resp_1"}, {"status", "completed"}, {"usage", usage_json}}}}
                            .dump());
        conn->send_text(R"({"type":"session.finished"})");
    });
    auto joined = rt.run(task.join(), 90s);
    late.join();
    ASSERT_TRUE(joined.value);
    ASSERT_TRUE(*joined.value);
    EXPECT_TRUE((*joined.value)->closed);

    auto bill = usage.second.try_receive();
    ASSERT_TRUE(bill);
    EXPECT_FALSE(bill->error) << *bill->error;
    EXPECT_TRUE(bill->finalized);
    ASSERT_TRUE(bill->tokens);
    ASSERT_TRUE(bill->tokens->total());
    EXPECT_EQ(*bill->tokens->total(), 10);
}

}  // namespace
}  // namespace vokari::engine::drive
