// The community QR code: its address, the download's limits and the decoders.
#include <csetjmp>
#include <cstring>
#include <regex>

#include "vokari/account/contact.hpp"
#include "nodes_fixture.hpp"
#include "test_images.hpp"

namespace vokari::account::contact {
namespace {

using testing::jpeg_file;
using testing::official;
using testing::png_file;
using testing::run;

// Builds an uncompressed 24-bit BMP in memory. A negative height is stored as given, which in this
// format means rows from top to bottom; its absolute value sizes the pixel data.
std::string bmp_file(std::int32_t w, std::int32_t h) {
    // Rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12, so a 3
    // by 2 image is 54 + 24 = 78 bytes long.
    const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
    const std::uint32_t height = static_cast<std::uint32_t>(h < 0 ? -h : h);
    std::string b(54 + stride * height, '\0');
    // Writes the low n bytes of v, least significant first, as the format requires: 54 becomes 36
    // 00 00 00 in hex.
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    // The fields are file size, offset of the pixels, size of the info header, width, height,
    // planes and bits per pixel. The rest stays zero from the constructor, including the
    // compression field, where zero means none.
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // The bottom row of a bottom-up file comes first: make it blue, the rest red.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Pixels are stored as blue, green, red, so offset 0 is blue and offset 2 is red;
            // green and the row padding keep their zeros.
            const std::size_t at = 54 + y * stride + x * 3;
            b[at] = static_cast<char>(y == 0 ? 255 : 0);
            b[at + 2] = static_cast<char>(y == 0 ? 0 : 255);
        }
    return b;
}

TEST(CommunityQr, AddressOnTheOfficialOrigin) {
    // The refresh value has the form of a random version 4 UUID: a 4 opens the third group, and
    // one of 8, 9, a or b the fourth.
    const std::regex form("/assets/wechat-group-qr\\.jpg\\?refresh=[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const auto a = community_qr_url(official(kRegionCn));
    const auto b = community_qr_url(official(kRegionCn));
    EXPECT_TRUE(a.starts_with(official(kRegionCn) + "/assets/"));
    EXPECT_TRUE(std::regex_search(a, form)) << a;
    // Two calls must differ, or a cache could answer the second with the first image.
    EXPECT_NE(a, b);
    // The origin has to match exactly. A trailing slash or an unknown host leads to the Singapore
    // address instead of a failure.
    for (std::string other : {official(kRegionCn) + "/", std::string("https://127.0.0.1:9")}) {
        EXPECT_TRUE(community_qr_url(other).starts_with(official(kRegionSg) + "/assets/")) << other;
    }
}

TEST(CommunityQr, DecodesPngJpegAndBmpUpToTheLimit) {
    // The limit of 2048 holds for width and height separately: 2049 by 1 is refused although it
    // has few pixels.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"png 2048", png_file(2048, 2048), true},  {"png 2049 wide", png_file(2049, 1), false},
        {"jpeg 2048", jpeg_file(2048, 2048), true}, {"jpeg 2049 high", jpeg_file(8, 2049), false},
        {"bmp 2048", bmp_file(2048, 2048), true},  {"bmp 2049", bmp_file(2049, 2), false},
        {"empty", "", false},                      {"gif", "GIF89a\x01\x00\x01\x00", false},
        {"webp", "RIFF\x10\x00\x00\x00WEBPVP8 ", false}, {"corrupt png", png_file(4, 4).substr(0, 40), false},
    };
    for (const auto& c : cases) {
        auto image = decode_support_image(c.bytes);
        EXPECT_EQ(static_cast<bool>(image), c.ok) << c.name << (image ? "" : ": " + account::failure_text(image.error()));
        if (image) {
            // The decoded rows are packed, with four bytes per pixel and no padding.
            EXPECT_EQ(image->rgba.size(), std::size_t{image->width} * image->height * 4) << c.name;
        }
    }
    // A width of 3 leaves three padding bytes in each row, so a decoder that forgot to skip them
    // would read the second row wrongly.
    auto bmp = decode_support_image(bmp_file(3, 2));
    ASSERT_TRUE(bmp);
    // Rows come out top to bottom: the file's first (bottom) row is the image's last.
    EXPECT_EQ(std::vector<std::uint8_t>(bmp->rgba.begin(), bmp->rgba.begin() + 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // The file has no alpha channel, so the decoder has to supply 255.
    EXPECT_EQ(std::vector<std::uint8_t>(bmp->rgba.end() - 4, bmp->rgba.end()), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

class QrDownload : public testing::TwoRegions {
protected:
    // The scripted path has no query, so it answers whatever refresh value the new address
    // carries. The script is set before the download starts.
    Result<SupportImage> fetch(peers::ScriptedAnswer answer) {
        sg.script("/assets/wechat-group-qr.jpg", std::move(answer));
        return run(fetch_support_image(community_qr_url(official(kRegionSg)), seams()));
    }
};

TEST_F(QrDownload, LimitsAndStatuses) {
    auto image = fetch({200, {}, bmp_file(4, 4)});
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 4u);
    const auto request = sg.requests_to("/assets/wechat-group-qr.jpg").back();
    EXPECT_EQ(request.header("cache-control"), "no-cache, no-store");
    // The picture is public: neither the account's token nor the client version goes with the
    // request.
    EXPECT_FALSE(request.header("authorization"));
    EXPECT_FALSE(request.header("x-vokari-client-version"));

    // The redirect is reported as an invalid response and not followed.
    EXPECT_EQ(fetch({302, {{"location", "/elsewhere"}}, ""}).error(), Error(ErrorCode::SupportImageUnavailable, "invalid support image response"));
    EXPECT_EQ(fetch({304, {}, ""}).error(), Error(ErrorCode::SupportImageUnavailable, "invalid support image response"));
    EXPECT_FALSE(fetch({404, {}, "missing"}));
    EXPECT_FALSE(fetch({503, {}, "busy"}));
    // A body of exactly the cap is read (and then refused by the decoder); one byte more is not.
    std::string at_cap(kImageCap, 'x');
    EXPECT_EQ(fetch({200, {}, at_cap}).error(), Error(ErrorCode::SupportImageInvalid, "The image format could not be determined"));
    at_cap.push_back('\0');
    // The code tells which stage refused: SupportImageUnavailable comes from the download,
    // SupportImageInvalid from the decoder.
    EXPECT_EQ(fetch({200, {}, at_cap}).error(), Error(ErrorCode::SupportImageUnavailable, "invalid support image response"));
}

// The fake service's own code, which a development run against the local services shows.
TEST_F(QrDownload, TheLocalServicesOwnCodeDecodes) {
    // Nothing is scripted here, so the fake region answers with its own picture.
    auto image = run(fetch_support_image(community_qr_url(official(kRegionSg)), seams()));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, image->height);
    // Reads the red value at the centre of a module 8 pixels wide: module (3, 3) is sampled at
    // pixel (28, 28), clear of the module's edges.
    const auto at = [&image](std::size_t module_x, std::size_t module_y) {
        return image->rgba[((module_y * 8 + 4) * image->width + module_x * 8 + 4) * 4];
    };
    // A finder square: dark edge, light ring, dark core.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 1), 255);
    EXPECT_EQ(at(3, 3), 0);
}

// Records the calls in order, with a width of 0 standing for no image.
struct Page : QrPage {
    std::vector<std::tuple<bool, bool, bool, std::uint32_t>> shown;
    void show_community_qr(bool loading, bool ready, bool failed, const SupportImage* image) override {
        shown.emplace_back(loading, ready, failed, image ? image->width : 0);
    }
};

TEST(CommunityQrPage, OnlyTheLatestRequestChangesThePage) {
    auto page = std::make_shared<Page>();
    std::atomic<std::uint64_t> generation{2};
    // The result is a success, but it belongs to request 1 while the current generation is 2, so
    // the page must stay untouched.
    apply_community_qr_result(SupportImage{std::vector<std::uint8_t>(4), 1, 1}, page, generation, 1);
    EXPECT_TRUE(page->shown.empty());
    apply_community_qr_result(Fail(ErrorCode::SupportImageUnavailable, "x"), page, generation, 2);
    ASSERT_EQ(page->shown.size(), 1u);
    EXPECT_EQ(page->shown[0], std::make_tuple(false, false, true, 0u));
    std::weak_ptr<Page> gone;
    // The generation is current but the page no longer exists; the call has to return without
    // touching it.
    apply_community_qr_result(Fail(ErrorCode::SupportImageUnavailable, "x"), gone, generation, 2);
}

}  // namespace
}  // namespace vokari::account::contact
