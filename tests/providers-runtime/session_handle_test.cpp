/*
 * Pins the life of a session handle without a socket or tasks: the test holds the receiving end of
 * the audio channel and plays the writer. A handle refuses audio until a writer is attached,
 * accepts it until closed, and opens again when the next one is attached. Each connection has its
 * own closed flag, which is never cleared, so reopening the handle cannot revive an earlier
 * connection.
 */
#include <gtest/gtest.h>

#include "vokari/providers/session.hpp"

namespace vokari::providers {
namespace {

PcmBuffer pcm(std::size_t n = 4) { return make_pcm(std::vector<std::uint8_t>(n, 0)); }

// The error may be read only when the status holds one, so success is turned into "ok" first.
std::string error_text(const ProviderStatus& s) { return s ? std::string("ok") : s.error().to_string(); }

TEST(ProviderSessionTest, StatesOfTheHandle) {
    auto session = ProviderSession::create();
    auto r = session->send_pcm(pcm());
    EXPECT_EQ(error_text(r), "provider audio writer not started");
    EXPECT_EQ(r.error().form, ProviderError::Form::Message);

    auto flag = ProviderSession::new_connection_flag();
    // The receiver has to stay in scope, since sending to a channel whose receiver is gone fails
    // with another error.
    auto [tx, rx] = make_pcm_channel(flag);
    session->attach_writer(std::move(tx));
    EXPECT_TRUE(session->send_pcm(pcm()).has_value());

    // The second call checks that closing twice is harmless.
    session->close();
    session->close();
    EXPECT_TRUE(flag.is_set());
    r = session->send_pcm(pcm());
    EXPECT_EQ(error_text(r), "provider session already closed");
    EXPECT_EQ(r.error().form, ProviderError::Form::Message);

    // A new connection opens the handle again.
    auto flag2 = ProviderSession::new_connection_flag();
    auto [tx2, rx2] = make_pcm_channel(flag2);
    session->attach_writer(std::move(tx2));
    EXPECT_FALSE(session->is_closed());
    EXPECT_TRUE(session->send_pcm(pcm()).has_value());
    EXPECT_EQ(rx2.try_receive().has_value(), true);
}

TEST(ProviderSessionTest, BacklogAndWriterGone) {
    auto session = ProviderSession::create();
    auto [tx, rx] = make_pcm_channel(ProviderSession::new_connection_flag());
    session->attach_writer(std::move(tx));
    // The channel holds 128 chunks. Nothing reads here, so the 129th is refused at once, and
    // taking one out makes room for exactly one more.
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(session->send_pcm(pcm()).has_value()) << i;
    auto r = session->send_pcm(pcm());
    EXPECT_EQ(error_text(r), "provider audio input backlog exceeded");
    EXPECT_EQ(r.error().form, ProviderError::Form::Timeout);
    ASSERT_TRUE(rx.try_receive());
    EXPECT_TRUE(session->send_pcm(pcm()).has_value());

    // Dropping the receiver stands for a writer that ended by itself. The session was not closed,
    // so the error differs from the one after close().
    rx.reset();
    r = session->send_pcm(pcm());
    EXPECT_EQ(error_text(r), "provider audio writer closed");
    EXPECT_EQ(r.error().form, ProviderError::Form::Timeout);
}

TEST(ProviderSessionTest, AttachEndsThePreviousConnectionForGood) {
    auto session = ProviderSession::create();
    auto old_flag = ProviderSession::new_connection_flag();
    auto [tx, rx] = make_pcm_channel(old_flag);
    session->attach_writer(std::move(tx));
    ASSERT_TRUE(session->send_pcm(pcm()).has_value());

    auto new_flag = ProviderSession::new_connection_flag();
    auto [tx2, rx2] = make_pcm_channel(new_flag);
    session->attach_writer(std::move(tx2));
    // The old writer sees the end of its input after what was queued, and its flag stays set.
    EXPECT_TRUE(old_flag.is_set());
    EXPECT_FALSE(new_flag.is_set());
    EXPECT_TRUE(rx.try_receive().has_value());
    EXPECT_FALSE(rx.try_receive().has_value());
    session->close();
    EXPECT_TRUE(new_flag.is_set());
    EXPECT_TRUE(old_flag.is_set());
}

}  // namespace
}  // namespace vokari::providers
