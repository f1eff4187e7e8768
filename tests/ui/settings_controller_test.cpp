// The settings pages' controller without a window: each request is handed on as made, with its
// argument, and the QR code's refresh button waits for the download that runs.
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/settings_controller.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vokari::ui {
namespace {

// Every request of the controller, in the order heard, with its argument.
struct Heard {
    std::vector<QString> requests;

    explicit Heard(SettingsController& c) {
        QObject::connect(&c, &SettingsController::appearance_save_requested,
                         [this](bool dark) { requests.push_back(dark ? "appearance dark" : "appearance light"); });
        QObject::connect(&c, &SettingsController::community_link_requested, [this] { requests.push_back("community"); });
        QObject::connect(&c, &SettingsController::support_qr_reload_requested, [this] { requests.push_back("qr"); });
        QObject::connect(&c, &SettingsController::copy_requested,
                         [this](const QString& text) { requests.push_back("copy " + text); });
    }
};

TEST(SettingsControllerTest, EachRequestIsHandedOnAsMade) {
    struct Case {
        const char* name;
        std::function<void(SettingsController&)> act;
        std::vector<QString> heard;
    };
    const std::vector<Case> cases = {
        {"the dark theme", [](SettingsController& c) { c.save_appearance(true); }, {"appearance dark"}},
        {"the light theme", [](SettingsController& c) { c.save_appearance(false); }, {"appearance light"}},
        {"the community link", [](SettingsController& c) { c.open_community_link(); }, {"community"}},
        {"a copy, as it is", [](SettingsController& c) { c.copy_text(QStringLiteral(" 会议 id ")); }, {"copy  会议 id "}},
        {"an empty copy", [](SettingsController& c) { c.copy_text(QString()); }, {"copy "}},
        {"the QR code's refresh", [](SettingsController& c) { c.reload_support_qr(); }, {"qr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsController controller;
        Heard heard(controller);
        c.act(controller);
        EXPECT_EQ(heard.requests, c.heard);
        SettingsController bare;
        Heard bare_heard(bare);
        c.act(bare);
        EXPECT_EQ(bare_heard.requests, c.heard) << "without a window";
    }
}

// The refresh button does nothing while a download runs (the running one is the newest); the
// page shown asks again whatever runs. Neither writes the contact state: the program does.
TEST(SettingsControllerTest, TheQrCodesButtonWaitsForTheRunningDownload) {
    struct Case {
        bool loading;
        bool button_heard;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.loading ? "loading" : "idle");
        SettingsController controller;
        ContactState& contact = controller.contact_for_test();
        contact.set_support_qr_loading(c.loading);
        QSignalSpy reloads(&controller, &SettingsController::support_qr_reload_requested);
        QSignalSpy loading(&contact, &ContactState::support_qr_loading_changed);
        controller.reload_support_qr();
        EXPECT_EQ(reloads.count(), c.button_heard ? 1 : 0);
        controller.refresh_support_qr();
        EXPECT_EQ(reloads.count(), c.button_heard ? 2 : 1);
        EXPECT_EQ(loading.count(), 0);
        EXPECT_EQ(contact.support_qr_loading(), c.loading);
    }
}

// The QR code's download as the page shows it: a finished one without an image to show is a
// failed load, never an empty success.
TEST(SettingsControllerTest, AFinishedQrCodeWithoutAnImageShowsAsFailed) {
    const QString image = QStringLiteral("data:image/png;base64,AAAA");
    struct Case {
        const char* name;
        SupportQrShown qr;
        bool loading;
        bool failed;
        bool loaded;
    };
    const Case cases[] = {
        {"running", {.loading = true}, true, false, false},
        {"done with its image", {.ready = true, .image = image}, false, false, true},
        {"done without one", {.ready = true}, false, true, false},
        {"failed", {.failed = true}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsController controller;
        const ContactState& contact = controller.contact();
        controller.show_support_qr(c.qr);
        EXPECT_EQ(contact.support_qr_loading(), c.loading);
        EXPECT_EQ(contact.support_qr_failed(), c.failed);
        EXPECT_EQ(contact.support_qr_loaded(), c.loaded);
        EXPECT_EQ(contact.support_qr_image(), c.qr.image);
    }
}

}  // namespace
}  // namespace vokari::ui
