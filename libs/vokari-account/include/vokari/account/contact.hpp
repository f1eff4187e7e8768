#pragma once
// The contact page's community QR code: downloaded on each request from the official web site,
// capped, decoded (PNG, JPEG or BMP by signature) off the UI thread, and shown only while it is
// the page's latest request.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vokari/account/session.hpp"

namespace vokari::account::contact {

struct SupportImage {
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

inline constexpr std::size_t kImageCap = 4 * 1024 * 1024;
inline constexpr std::uint32_t kMaxSide = 2048;
inline constexpr std::size_t kDecodeBudget = 32 * 1024 * 1024;

// "/assets/wechat-group-qr.jpg?refresh=<uuid>" on the mainland origin when `origin` is exactly
// it, else on the sg-1 origin.
std::string community_qr_url(std::string_view origin);

Result<SupportImage> decode_support_image(std::string_view bytes);
// `http`: the test build's seams (roots, resolver); the rest is set here.
Task<Result<SupportImage>> fetch_support_image(std::string url, HttpClientOptions http = {});

// What the page shows; called on the UI thread only.
class QrPage {
public:
    virtual ~QrPage() = default;
    virtual void show_community_qr(bool loading, bool ready, bool failed, const SupportImage* image) = 0;
};

// The page's refresh handler. `post` runs a closure on the UI thread (false when the loop is
// gone); each refresh downloads on a detached worker thread of its own.
class CommunityQr {
public:
    CommunityQr(std::string origin, std::weak_ptr<QrPage> page, std::function<bool(std::function<void()>)> post,
                HttpClientOptions http = {});
    // UI thread.
    void refresh();

private:
    std::string origin_;
    std::weak_ptr<QrPage> page_;
    std::function<bool(std::function<void()>)> post_;
    HttpClientOptions http_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// Shows a result on the page while it is the latest request's (UI thread).
void apply_community_qr_result(Result<SupportImage> result, const std::weak_ptr<QrPage>& page,
                               const std::atomic<std::uint64_t>& generation, std::uint64_t request);

}  // namespace vokari::account::contact
