// The contact page's handlers on the real window: the QR code downloaded from a fake official
// site (generated PNG and JPEG files, a missing file, a file that is no image) and the
// community link's browser outcome.
#include <gtest/gtest.h>

#include "../account-nodes/test_images.hpp"
#include "settings_window/contact_handlers.hpp"
#include "handler_fixture.hpp"
#include "vokari/account/url.hpp"
#include "vokari/api/version.hpp"
#include "vokari/peers/account_peer.hpp"

#include <QImage>
#include <QtTest/QTest>

namespace vokari {
namespace {

using account::testing::jpeg_file;
using account::testing::png_file;

// Dereferences the lookup unchecked, so "sg-1" must stay a known official service.
std::string sg_origin() { return std::string(*api::official_service_origin("sg-1")); }

class ContactHandlers : public HandlerTest {
protected:
    peers::AccountPeer site{{account::parse_url(sg_origin())->host}};
    std::vector<std::string> opened;
    bool browser_starts = true;

    void SetUp() override {
        HandlerTest::SetUp();
        actions::ContactDeps deps;
        // With no service base given, the download has to go to the sg-1 host, the one name the
        // resolver below answers.
        deps.service_base = [] { return std::optional<std::string>(); };
        // Reports the outcome before it returns, so the tests can check the flag right after the
        // click without waiting.
        deps.open_link = [this](const std::string& address, std::function<void(bool)> done) {
            opened.push_back(address);
            done(browser_starts);
        };
        // The fake site answers under the official host name with a certificate from its own
        // authority, which the client has to be told about.
        deps.http.extra_roots_pem = {peers::AccountPeer::ca_pem()};
        // Shorter than the 30 seconds reload waits, so a stalled download ends as a failure before
        // the wait gives up.
        deps.http.exchange_deadline = std::chrono::seconds(20);
        const std::string host = account::parse_url(sg_origin())->host;
        const auto port = site.port();
        // Host and port are captured by value because the handlers keep this function after SetUp
        // has returned.
        deps.http.resolve = [host, port](std::string_view asked) -> std::optional<std::string> {
            if (asked == host) return "127.0.0.1:" + std::to_string(port);
            return std::nullopt;
        };
        actions::register_contact_handlers(w(), std::move(deps));
    }

    bool flag(const char* name) const { return w().state_holder(name)->property(name).toBool(); }

    // Reloads and waits for the download's outcome; the loading state is set before the call returns.
    void reload() {
        w().settings_controller().reload_support_qr();
        // The previous outcome and image have to be gone at once, or a second reload could be
        // judged by the first one's result.
        EXPECT_TRUE(flag("support_qr_loading"));
        EXPECT_FALSE(flag("support_qr_loaded"));
        EXPECT_FALSE(flag("support_qr_failed"));
        EXPECT_TRUE(prop("support_qr_image").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!flag("support_qr_loading"), 30000);
    }

    // Returns a null image when the source is no PNG data URL, which then fails the callers' size
    // checks. The JPEG download passes through here too, so it must have been turned into a PNG.
    QImage shown_image() const {
        const QString source = prop("support_qr_image");
        const QString head = QStringLiteral("data:image/png;base64,");
        if (!source.startsWith(head)) return {};
        return QImage::fromData(QByteArray::fromBase64(source.mid(head.size()).toLatin1()), "PNG");
    }
};

TEST_F(ContactHandlers, ShowsTheDownloadedCodeOrTheFailure) {
    site.script("/assets/wechat-group-qr.jpg", {200, {{"content-type", "image/png"}}, png_file(33, 21, 0x40)});
    reload();
    ASSERT_TRUE(flag("support_qr_loaded"));
    EXPECT_FALSE(flag("support_qr_failed"));
    QImage image = shown_image();
    ASSERT_EQ(image.size(), QSize(33, 21));
    // The last pixel of a 33 by 21 image is (32, 20), so this checks that the picture arrived to
    // its far corner.
    EXPECT_EQ(qGray(image.pixel(32, 20)), 0x40);

    site.script("/assets/wechat-group-qr.jpg", {200, {{"content-type", "image/jpeg"}}, jpeg_file(64, 64)});
    reload();
    ASSERT_TRUE(flag("support_qr_loaded"));
    image = shown_image();
    ASSERT_EQ(image.size(), QSize(64, 64));
    // JPEG is lossy, so the colour may be off by up to 4.
    EXPECT_NEAR(qRed(image.pixel(10, 10)), 200, 4);
    // The site has seen two requests for this path by now; the latest one is checked for asking
    // past caches.
    const auto request = site.requests_to("/assets/wechat-group-qr.jpg").back();
    EXPECT_EQ(request.header("cache-control"), "no-cache, no-store");
    EXPECT_NE(request.target.find("refresh="), std::string::npos);

    // A missing file and a body that is no image both end failed, with no image left shown.
    for (const auto& answer : {peers::ScriptedAnswer{404, {}, "missing"}, peers::ScriptedAnswer{200, {}, "<html>"}}) {
        site.script("/assets/wechat-group-qr.jpg", answer);
        reload();
        EXPECT_TRUE(flag("support_qr_failed")) << answer.status;
        EXPECT_FALSE(flag("support_qr_loaded"));
        EXPECT_TRUE(prop("support_qr_image").isEmpty());
    }
}

TEST_F(ContactHandlers, TheBrowserOutcomeSetsTheNote) {
    EXPECT_EQ(prop("community_invite_link"), QString::fromLatin1(actions::kCommunityInviteLink));
    // The failing start comes first, so the second click also proves that a success clears the
    // note.
    browser_starts = false;
    w().settings_controller().open_community_link();
    EXPECT_TRUE(flag("community_link_failed"));
    browser_starts = true;
    w().settings_controller().open_community_link();
    EXPECT_FALSE(flag("community_link_failed"));
    EXPECT_EQ(opened, (std::vector<std::string>{actions::kCommunityInviteLink, actions::kCommunityInviteLink}));
}

TEST(CommunityLink, OnlyHttpsOnTheCommunityHosts) {
    EXPECT_TRUE(actions::is_community_link(actions::kCommunityInviteLink));
    EXPECT_TRUE(actions::is_community_link("https://discord.com/invite/vokari"));
    // Among the refused: plain http, a host that merely begins with discord.gg, a user name before
    // the host, a leading space, the host name in the query alone, and text that a launcher could
    // read as an option.
    for (const char* refused : {"http://discord.gg/vokari", "https://discord.gg.example.com/x",
                                "https://user@discord.gg/x", " https://discord.gg/vokari", "file:///etc/passwd",
                                "https://example.com/?discord.gg", "--help", ""}) {
        EXPECT_FALSE(actions::is_community_link(refused)) << refused;
    }
}

}  // namespace
}  // namespace vokari
