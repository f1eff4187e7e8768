/*
 * Serves the contact page: it opens the community invitation in the browser and loads the support
 * QR code into the window. Both start from signals of the settings controller and report back to
 * it. Slow work ends after the handler has returned, so callbacks hold the window weakly and look
 * it up again before touching it. The handlers share one state object, which also keeps the QR
 * downloader between reloads.
 */
#include "settings_window/contact_handlers.hpp"

#include <array>

#include "shell/ui_worker.hpp"
#include "vokari/account/contact.hpp"
#include "vokari/account/url.hpp"
#include "vokari/platform/browser.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/settings_controller.hpp"

// Qt last: its keyword macros would break the engine headers.
#include <QBuffer>
#include <QImage>

namespace vokari::actions {

namespace {

constexpr std::array<std::string_view, 2> kCommunityHosts = {"discord.gg", "discord.com"};

// Starting the browser may take a while, so it happens on a worker; the result is captured by
// value and posted back, which makes done run on the UI thread.
void open_on_worker(const std::string& address, std::function<void(bool opened)> done) {
    wiring::start_plain_worker([address, done = std::move(done)] {
        const bool opened = static_cast<bool>(platform::open_in_browser(address));
        (void)ui::post_to_ui([done, opened] { done(opened); });
    });
}

// A PNG data address: the window's image element takes it as its source.
QString png_data_address(const account::contact::SupportImage& image) {
    // QImage does not copy these pixels, so the image has to outlive the view, which it does
    // within this call. Rows are packed at four bytes per pixel: a width of 200 gives 800 bytes
    // per line.
    const QImage view(image.rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                      static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A null view, such as one with a zero size, or a failed encoding gives an empty string
    // instead of a data address.
    if (view.isNull() || !view.save(&buffer, "PNG")) return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The window's side of the QR download; lives while the window does.
class WindowQrPage : public account::contact::QrPage {
public:
    explicit WindowQrPage(ui::MainWindowWeak window) : window_(std::move(window)) {}
    void show_community_qr(bool loading, bool ready, bool failed,
                           const account::contact::SupportImage* image) override {
        // A download may finish after the window has closed; its report is then dropped.
        auto w = window_.upgrade();
        if (!w) return;
        // An image Qt cannot re-encode comes as none: the page counts that as a failed load.
        w->settings_controller().show_support_qr(ui::SupportQrShown{
            .loading = loading,
            .ready = ready,
            .failed = failed,
            .image = image ? png_data_address(*image) : QString(),
        });
    }

private:
    ui::MainWindowWeak window_;
};

// Owned jointly by the connected handlers, so it lives as long as one of them does. qr stays null
// until the first reload is requested.
struct ContactHandlers {
    ContactDeps deps;
    std::shared_ptr<WindowQrPage> page;
    std::unique_ptr<account::contact::CommunityQr> qr;
};

}  // namespace

bool is_community_link(std::string_view address) {
    // Blanks are refused before parsing, so the result does not depend on how the parser treats
    // them.
    if (address.empty() || address.find_first_of(" \t\r\n") != std::string_view::npos) return false;
    const auto url = account::parse_url(address);
    if (!url || url->scheme != "https" || !url->username.empty() || !url->password.empty()) return false;
    // The address must already be in the form the parser writes. What was checked and what gets
    // opened are then the same text, character for character.
    if (url->serialize() != address) return false;
    for (const auto host : kCommunityHosts) {
        if (url->host == host) return true;
    }
    return false;
}

void register_contact_handlers(const ui::MainWindow& window, ContactDeps deps) {
    // Filled in before deps is moved into the shared state, so the click handler can call
    // open_link without checking it.
    if (!deps.open_link) deps.open_link = open_on_worker;
    auto state = std::make_shared<ContactHandlers>();
    state->deps = std::move(deps);
    state->page = std::make_shared<WindowQrPage>(window.as_weak());
    window.settings_controller().show_community_invite(QString::fromLatin1(kCommunityInviteLink));

    const ui::MainWindowWeak weak = window.as_weak();
    // Used as the context object of both connections, so Qt drops them when it is destroyed.
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Contact);
    const ui::SettingsController* contact = &window.settings_controller();
    QObject::connect(contact, &ui::SettingsController::community_link_requested, receiver, [weak, state] {
        auto w = weak.upgrade();
        if (!w) return;
        // The program's own constant, never an address from the window.
        const std::string link = kCommunityInviteLink;
        // A link that fails the check is shown as not opened, and open_link is not called.
        if (!is_community_link(link)) {
            w->settings_controller().show_community_link_opened(false);
            return;
        }
        state->deps.open_link(link, [weak](bool opened) {
            if (auto win = weak.upgrade()) win->settings_controller().show_community_link_opened(opened);
        });
    });
    QObject::connect(contact, &ui::SettingsController::support_qr_reload_requested, receiver, [weak, state] {
        if (!weak.upgrade()) return;
        // The site is the one of the service at the first reload; one downloader keeps the
        // newest request the only one shown.
        if (!state->qr) {
            // With no service_base, no address from it or one that does not parse, origin stays
            // empty and the downloader is still created with it.
            const auto base = state->deps.service_base ? state->deps.service_base() : std::nullopt;
            std::string origin;
            if (base) {
                if (auto url = account::parse_url(*base)) origin = url->origin();
            }
            state->qr = std::make_unique<account::contact::CommunityQr>(
                std::move(origin), state->page, [](std::function<void()> call) { return ui::post_to_ui(std::move(call)); },
                state->deps.http);
        }
        state->qr->refresh();
    });
}

}  // namespace vokari::actions
