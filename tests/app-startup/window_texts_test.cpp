// Start-up's fixed texts and platform flags on the real window, and what a Linux user reads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "startup/window_texts.hpp"
#include "window_fixture.hpp"
#include "vokari/platform/launch.hpp"
#include "vokari/ui/main_window.hpp"

namespace {

using namespace vokari;

class WindowTextsTest : public test::WindowSuite {};

TEST_F(WindowTextsTest, TheFixedTextsAndTheOfferedServicesReachTheWindow) {
    startup::UiTexts texts;
    texts.selectable = {false, true, true, false};
    wiring::apply_ui_texts(w(), texts);
    EXPECT_EQ(prop("service_selectable").toList(), (QVariantList{false, true, true, false}));
    EXPECT_EQ(prop("service_selectable_rows").toList(), (QVariantList{false, true, true, false}))
        << "the service picker reads the same list";
    wiring::apply_ui_texts(w(), startup::UiTexts{});
    EXPECT_EQ(prop("service_selectable").toList(), (QVariantList{true, false, false, true}));
}

// Both desktops run the Windows device flow; only Linux leaves the system's name out of the texts.
TEST_F(WindowTextsTest, ThePlatformFlagsFollowTheDesktop) {
    struct Case {
        platform::Desktop desktop;
        bool windows;
        bool on_linux;
    };
    for (const auto& c : {Case{platform::Desktop::Windows, true, false}, Case{platform::Desktop::Linux, true, true}}) {
        wiring::apply_platform(w(), c.desktop);
        EXPECT_EQ(prop("windows_platform").toBool(), c.windows);
        EXPECT_EQ(prop("linux_platform").toBool(), c.on_linux);
    }
    wiring::apply_platform(w());
    EXPECT_EQ(prop("linux_platform").toBool(), platform::current_desktop() == platform::Desktop::Linux);
}

// What the texts name is the platform's own: the layout switch says Windows on Linux too, the
// facts do not.
TEST_F(WindowTextsTest, ThePlatformFactsAreEachPlatformsOwn) {
    using F = ui::PlatformFacts;
    EXPECT_EQ(wiring::platform_facts(platform::Desktop::Windows, false), F{});
    const F linux_facts = wiring::platform_facts(platform::Desktop::Linux, false);
    EXPECT_EQ(linux_facts.key_protection, F::KeyProtection::UserKeyFile);
    EXPECT_EQ(linux_facts.cable_installer, F::CableInstaller::SoundServerModules);
    EXPECT_EQ(linux_facts.sound_settings, F::SoundSettings::Pavucontrol);
    EXPECT_FALSE(linux_facts.sound_settings_installed);
    wiring::apply_platform(w(), platform::Desktop::Linux);
    EXPECT_EQ(w().platform_facts().key_protection, F::KeyProtection::UserKeyFile);
    EXPECT_EQ(w().platform_facts().sound_settings_installed, platform::sound_settings_installed());
    wiring::apply_platform(w(), platform::Desktop::Windows);
    EXPECT_EQ(w().platform_facts(), F{});
}

}  // namespace
