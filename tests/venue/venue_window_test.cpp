// The venue in a real window: start-up's install fills the venue panel, the callbacks reach the
// controller, and a refused start shows its text where the venue shows errors.
// First: the engine's headers must meet Asio before Qt's keyword macros.
#include "controller/venue_wiring.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include "venue_support.hpp"

namespace vokari::controller {
namespace venue_window_cases {

QVariant shown(const ui::MainWindow& w, const char* property) { return w.state_holder(property)->property(property); }

bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

venue::VenueDevices two_speakers() {
    venue::VenueDevices d;
    d.inputs = {{"mic", "Desk Microphone", "mic", 0}};
    d.outputs = {{"spk0", "Left Speaker", "spk0", 0}, {"spk1", "Right Speaker", "spk1", 0}};
    d.default_input = "mic";
    d.default_output = "spk0";
    return d;
}

TEST(VenueWindow, TheCallbacksEditTheVenueAndARefusedStartIsShown) {
    auto created = ui::MainWindow::create();
    ASSERT_TRUE(created) << created.error().message;
    auto window = std::move(created).value();
    window.set_english_ui(false);
    venue::test::VenueParts parts;
    VenueSettings v;
    v.provider = "qwen";
    parts.set_venue(v);
    auto deps = parts.deps();
    deps.scan = [] { return Result<venue::VenueDevices, std::string>(two_speakers()); };
    deps.admission = [](bool, int, bool) { return std::uint8_t{1}; };  // signed out
    auto installed = install_venue(window, std::move(deps));
    ASSERT_TRUE(installed) << installed.error();
    register_venue_handlers(window, installed->controller);
    // The catalogue's first scan reaches the panel through the status timer.
    ASSERT_TRUE(wait_for([&] { return shown(window, "venue_speak_input_devices").toStringList().size() == 2; }));
    EXPECT_EQ(shown(window, "venue_speak_input_devices").toStringList().at(1), "Desk Microphone");
    EXPECT_EQ(shown(window, "venue_service_provider").toInt(), 3);
    EXPECT_FALSE(shown(window, "venue_several_outputs").toBool());

    window.invoke_set_venue_multi_output(true);
    EXPECT_TRUE(parts.venue().multi_output);
    ASSERT_EQ(parts.venue().additional_outputs.size(), 1u);
    EXPECT_EQ(parts.venue().additional_outputs[0].output, "uid:spk1") << "the speaker the main output leaves free";
    EXPECT_TRUE(shown(window, "venue_several_outputs").toBool());
    window.invoke_set_venue_output_choice(0, 1, 0);
    EXPECT_EQ(parts.venue().additional_outputs[0].output, "uid:spk0");
    window.invoke_remove_venue_output(0);
    EXPECT_FALSE(parts.venue().multi_output);
    EXPECT_FALSE(shown(window, "venue_several_outputs").toBool());

    window.invoke_start_venue();
    EXPECT_EQ(shown(window, "venue_error_text").toString(), "需要登录");
    EXPECT_FALSE(shown(window, "venue_live").toBool());
    EXPECT_EQ(shown(window, "venue_state").toInt(), 0);
    EXPECT_TRUE(shown(window, "sign_in_dialog_open").toBool()) << "the sign-in is offered";
}

}  // namespace venue_window_cases
}  // namespace vokari::controller
