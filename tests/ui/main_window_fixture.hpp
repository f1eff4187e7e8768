#pragma once
// The real window (offscreen) for the facade's tests, with lookups of its states by name.
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/platform_info.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/window_states.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QIcon>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace vokari::ui::test {

// Before any Qt object: the tests draw nothing on screen.
const bool offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = MainWindow::create();
        ASSERT_TRUE(made.has_value()) << made.error().message;
        window_.emplace(std::move(made).value());
    }
    void TearDown() override { window_.reset(); }

    const MainWindow& win() const { return *window_; }
    QQuickWindow* root() const { return window_->window(); }
    QVariant prop(const char* name) const { return win().state_holder(name)->property(name); }
    // A write as a screen of the window makes it.
    void screen_sets(const char* name, const QVariant& value) const {
        EXPECT_TRUE(win().write_for_test(name, value)) << name;
    }
    // The change signal of a state, wherever the window holds it.
    QMetaMethod notify_of(const char* name) const {
        const QMetaObject* meta = win().state_holder(name)->metaObject();
        return meta->property(meta->indexOfProperty(name)).notifySignal();
    }
    // The reactions run after the turn in which the values changed.
    void settle() const { win().settle_reactions(); }
    // A list property as plain values (the window holds script arrays).
    QVariantList list(const char* name) const {
        QVariant v = prop(name);
        if (v.metaType() == QMetaType::fromType<QJSValue>()) v = v.value<QJSValue>().toVariant();
        return v.toList();
    }
    template <class Row>
    std::vector<Row> rows(const char* name) const {
        std::vector<Row> out;
        for (const QVariant& v : list(name)) from_variant(v, out.emplace_back());
        return out;
    }
    QQuickItem* layer(int slot) const {
        auto* loader = root()->findChild<QQuickItem*>(QStringLiteral("layer_%1").arg(slot));
        if (!loader) return nullptr;
        return loader->property("item").value<QQuickItem*>();
    }

    std::optional<MainWindow> window_;
};

}  // namespace vokari::ui::test
