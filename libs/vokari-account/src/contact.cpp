/*
 * Downloads the community QR picture and shows it on a page without blocking the caller.
 * CommunityQr::refresh numbers the request, marks the page as loading and starts a detached
 * thread; that thread fetches and decodes the picture, then posts the result back for
 * apply_community_qr_result to show. A shared generation counter lets a newer refresh make older
 * results void. The decoders for PNG, JPEG and BMP all deliver the same form: four bytes per pixel
 * in RGBA order, top row first, without padding.
 */
#include "vokari/account/contact.hpp"

#include <csetjmp>
#include <cstring>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <jpeglib.h>
#include <png.h>

#include "vokari/account/requests.hpp"
#include "vokari/api/version.hpp"
#include "vokari/core/guarded_thread.hpp"

namespace vokari::account::contact {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// Zero counts as out of range too. Each decoder asks this before it allocates pixels, which bounds
// width * height * 4.
bool too_large(std::uint32_t w, std::uint32_t h) { return w == 0 || h == 0 || w > kMaxSide || h > kMaxSide; }

Result<SupportImage> decode_png(std::string_view bytes) {
    png_image image;
    // libpng's simplified API expects a zeroed struct with the version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return Fail(ErrorCode::SupportImageInvalid, image.message);
    if (too_large(image.width, image.height)) {
        // This exit skips png_image_finish_read, which would otherwise release libpng's state, so
        // it is released by hand.
        png_image_free(&image);
        return Fail(ErrorCode::SupportImageInvalid, "Image size exceeds limit");
    }
    // Must be set before PNG_IMAGE_SIZE is used, because that macro computes the buffer size from
    // the format: four bytes per pixel here.
    image.format = PNG_FORMAT_RGBA;
    SupportImage out{std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image)), image.width, image.height};
    // No background is passed because alpha is kept, the stride of 0 means tightly packed rows,
    // and there is no colour map in this format.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return Fail(ErrorCode::SupportImageInvalid, image.message);
    return out;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and error_exit casts that
// pointer to the whole struct to reach jump and text.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

Result<SupportImage> decode_jpeg(std::string_view bytes) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    // libjpeg expects error_exit not to return, and its default ends the process. This one saves
    // the message and jumps back into decode_jpeg.
    err.mgr.error_exit = [](j_common_ptr cinfo) {
        auto* e = reinterpret_cast<JpegError*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, e->text);
        std::longjmp(e->jump, 1);
    };
    // Keeps libjpeg's warnings off stderr.
    err.mgr.output_message = [](j_common_ptr) {};
    // Everything below owns no C++ object across the jump.
    SupportImage* out = new SupportImage();
    // Errors raised by the libjpeg calls below arrive here a second time with a nonzero value. out
    // is not assigned again after this point, so the pointer is still valid to delete. The message
    // sits in err and survives the destruction of info.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete out;
        return Fail(ErrorCode::SupportImageInvalid, err.text);
    }
    jpeg_create_decompress(&info);
    // info.mem exists only after jpeg_create_decompress, so the limit can't be set earlier. It
    // covers libjpeg's working memory, not the pixel buffer allocated below.
    info.mem->max_memory_to_use = kDecodeBudget;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (too_large(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        delete out;
        return Fail(ErrorCode::SupportImageInvalid, "Image size exceeds limit");
    }
    // Has to come after jpeg_read_header, which resets the output colour space to a default, and
    // before decompression starts. This libjpeg-turbo format fills the fourth byte with 255, so
    // the rows need no conversion.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out->width = info.output_width;
    out->height = info.output_height;
    out->rgba.resize(static_cast<std::size_t>(out->width) * out->height * 4);
    // jpeg_read_scanlines advances output_scanline itself. At a width of 100, scanline 2 is
    // written at byte 2 * 100 * 4 = 800.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgba.data() + static_cast<std::size_t>(info.output_scanline) * out->width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Made after the last libjpeg call, because a longjmp over a live object would skip its
    // destructor.
    SupportImage result = std::move(*out);
    delete out;
    return result;
}

// Reads n bytes, at most 4, with the lowest byte first: 36 00 00 00 in hex gives 54. The caller
// must have checked that at + n lies inside b. The cast stops bytes above 127 from being
// sign-extended into the upper bits.
std::uint32_t le(std::string_view b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Uncompressed BMPs (1, 4, 8 bit with a palette; 24 and 32 bit), bottom-up or top-down.
Result<SupportImage> decode_bmp(std::string_view b) {
    // 14 bytes of file header plus the 40 of the smallest info header accepted here; the fixed
    // fields read below all lie within them.
    if (b.size() < 54) return Fail(ErrorCode::SupportImageInvalid, "BMP file is truncated");
    const std::uint32_t data_at = le(b, 10, 4), header = le(b, 14, 4);
    if (header < 40 || 14 + header > b.size()) return Fail(ErrorCode::SupportImageInvalid, "BMP header is invalid");
    const auto width = static_cast<std::int32_t>(le(b, 18, 4));
    const auto raw_height = static_cast<std::int32_t>(le(b, 22, 4));
    const std::uint32_t bits = le(b, 28, 2), compression = le(b, 30, 4);
    // INT32_MIN is refused because it has no positive counterpart, so the negation below would
    // overflow.
    if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN) return Fail(ErrorCode::SupportImageInvalid, "BMP dimensions are invalid");
    // A negative height marks rows stored from the top down; a positive one means the bottom row
    // comes first.
    const bool top_down = raw_height < 0;
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(top_down ? -raw_height : raw_height);
    if (too_large(w, h)) return Fail(ErrorCode::SupportImageInvalid, "Image size exceeds limit");
    if (!(compression == 0 || (compression == 3 && bits == 32))) return Fail(ErrorCode::SupportImageInvalid, "BMP compression is not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Fail(ErrorCode::SupportImageInvalid, "BMP bit depth is not supported");
    std::vector<std::array<std::uint8_t, 3>> palette;
    if (bits <= 8) {
        std::uint32_t colours = le(b, 46, 4);
        // Zero stands for a full palette: 16 entries at 4 bits.
        if (colours == 0) colours = 1u << bits;
        const std::size_t at = 14 + header;
        if (colours > 256 || at + colours * 4 > b.size()) return Fail(ErrorCode::SupportImageInvalid, "BMP palette is invalid");
        // Entries take four bytes, stored as blue, green, red and a filler, and are turned round
        // to red, green, blue here.
        for (std::uint32_t i = 0; i < colours; ++i)
            palette.push_back({static_cast<std::uint8_t>(b[at + i * 4 + 2]), static_cast<std::uint8_t>(b[at + i * 4 + 1]),
                               static_cast<std::uint8_t>(b[at + i * 4])});
    }
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits need 15 bytes: (120 +
    // 31) / 32 = 4, times 4 gives 16.
    const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    // data_at is compared first, so the subtraction can't wrap below zero. After this check each
    // row lies inside the file.
    if (data_at > b.size() || stride * h > b.size() - data_at) return Fail(ErrorCode::SupportImageInvalid, "BMP pixel data is truncated");
    SupportImage out{std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4), w, h};
    for (std::uint32_t y = 0; y < h; ++y) {
        // Output rows run from the top. In a bottom-up file with three rows, y = 0 reads stored
        // row 2.
        const std::size_t row = data_at + stride * (top_down ? y : h - 1 - y);
        std::uint8_t* px = out.rgba.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x, px += 4) {
            if (bits >= 24) {
                // At 32 bits the fourth byte is skipped, and the pixel becomes opaque whatever
                // that byte holds.
                const std::size_t at = row + x * (bits / 8);
                px[0] = static_cast<std::uint8_t>(b[at + 2]);
                px[1] = static_cast<std::uint8_t>(b[at + 1]);
                px[2] = static_cast<std::uint8_t>(b[at]);
                px[3] = 255;
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const auto byte = static_cast<std::uint8_t>(b[row + bit / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 8 - 4 - 4 = 0, which picks the low half of the same byte.
                const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A file may declare fewer colours than its depth can address: with 10 colours at
                // 4 bits, index 12 would read past the palette.
                if (index >= palette.size()) return Fail(ErrorCode::SupportImageInvalid, "BMP palette index is out of range");
                std::copy(palette[index].begin(), palette[index].end(), px);
                px[3] = 255;
            }
        }
    }
    return out;
}

}  // namespace

// The fresh key in the query makes each URL different, so a cached copy of an older picture
// doesn't match. Origins other than the cn-shanghai-1 one fall back to sg-1.
std::string community_qr_url(std::string_view origin) {
    const std::string_view cn = *api::official_service_origin("cn-shanghai-1");
    std::string_view chosen = origin == cn ? cn : *api::official_service_origin("sg-1");
#ifdef VOKARI_DEV_SERVICE
    // A development run against services on this machine has no way out to the product's site.
    if (auto own = parse_url(origin); own && (own->host == "127.0.0.1" || own->host == "[::1]" || own->host == "localhost")) {
        chosen = origin;
    }
#endif
    return std::string(chosen) + "/assets/wechat-group-qr.jpg?refresh=" + new_idempotency_key();
}

// The format is chosen by the leading bytes alone; the file name and the Content-Type header play
// no part.
Result<SupportImage> decode_support_image(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return decode_png(bytes);
    if (bytes.starts_with("\xFF\xD8\xFF")) return decode_jpeg(bytes);
    if (bytes.starts_with("BM")) return decode_bmp(bytes);
    return Fail(ErrorCode::SupportImageInvalid, "The image format could not be determined");
}

// The arguments are taken by value because a coroutine can be suspended after the caller's own
// objects are gone.
Task<Result<SupportImage>> fetch_support_image(std::string url, HttpClientOptions http) {
    auto parsed = parse_url(url);
    if (!parsed) co_return Fail(ErrorCode::SupportImageUnavailable, "builder error: invalid URL");
    // Default headers configured for other requests are not sent with this one.
    http.default_headers.clear();
    http.exchange_deadline = 12s;
    http.body_cap = kImageCap;
    HttpClient client(std::move(http));
    HttpRequest request;
    request.url = std::move(*parsed);
    request.set_header("cache-control", "no-cache, no-store");
    auto answer = co_await client.send(std::move(request));
    if (!answer) co_return Fail(answer.error());
    // Client and server errors carry the status in their message; the check after this one catches
    // the rest outside 200 to 299, such as a 304.
    if (answer->status >= 400 && answer->status <= 599) {
        co_return Fail(ErrorCode::SupportImageUnavailable, "HTTP status " + status_text(answer->status) + " for url (" + url + ")");
    }
    if (answer->status < 200 || answer->status > 299) co_return Fail(ErrorCode::SupportImageUnavailable, "invalid support image response");
    // An early refusal based on the declared size. Text that is not a number parses as 0 and
    // passes, and the body cap still applies to what actually arrives.
    if (auto declared = answer->header("content-length"); declared && std::strtoull(declared->c_str(), nullptr, 10) > kImageCap) {
        co_return Fail(ErrorCode::SupportImageUnavailable, "invalid support image response");
    }
    if (!answer->body_complete) co_return Fail(ErrorCode::SupportImageUnavailable, answer->body_overflow ? "support image too large" : "error decoding response body");
    co_return decode_support_image(answer->body);
}

// Drops the result when the page is gone or a newer refresh has raised the counter, so a slow old
// download can't overwrite a newer picture.
void apply_community_qr_result(Result<SupportImage> result, const std::weak_ptr<QrPage>& page,
                               const std::atomic<std::uint64_t>& generation, std::uint64_t request) {
    auto shown = page.lock();
    if (!shown || generation.load() != request) return;
    if (!result) {
        shown->show_community_qr(false, false, true, nullptr);
        return;
    }
    // The pointer refers to this function's own parameter, so the page must copy what it needs
    // before returning.
    shown->show_community_qr(false, true, false, &*result);
}

CommunityQr::CommunityQr(std::string origin, std::weak_ptr<QrPage> page, std::function<bool(std::function<void()>)> post,
                         HttpClientOptions http)
    : origin_(std::move(origin)), page_(std::move(page)), post_(std::move(post)), http_(std::move(http)) {}

void CommunityQr::refresh() {
    auto page = page_.lock();
    if (!page) return;
    // fetch_add returns the old value: with the counter at 4, this request gets number 5, which is
    // also what the counter now holds.
    const std::uint64_t request = generation_->fetch_add(1) + 1;
    page->show_community_qr(true, false, false, nullptr);
    // The thread is detached and may outlive this object, so it gets copies and a shared counter,
    // and never touches this.
    auto generation = generation_;
    auto weak = page_;
    auto post = post_;
    try {
        // The URL is built on the calling thread, while origin_ is certainly still alive.
        std::thread([url = community_qr_url(origin_), http = http_, generation, weak, post, request]() mutable {
            (void)run_guarded([&] {
                Result<SupportImage> result = Fail(ErrorCode::None);
                {
                    // A private io_context drives the one coroutine: run returns when it has
                    // finished, so get doesn't wait. The block destroys the context before the
                    // result is posted.
                    asio::io_context io(1);
                    auto future = asio::co_spawn(io, fetch_support_image(url, std::move(http)), asio::use_future);
                    io.run();
                    result = future.get();
                }
                // std::function needs a copyable callable; sharing the result lets the closure be
                // copied without copying the pixels.
                auto shared = std::make_shared<Result<SupportImage>>(std::move(result));
                (void)post([shared, weak, generation, request] {
                    apply_community_qr_result(std::move(*shared), weak, *generation, request);
                });
            });
        }).detach();
    } catch (const std::system_error&) {
        // No worker: the request ends in the failed state at once.
        page->show_community_qr(false, false, true, nullptr);
    }
}

}  // namespace vokari::account::contact
