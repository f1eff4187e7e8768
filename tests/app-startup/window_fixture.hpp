#pragma once
// One real window per test suite, made on the test thread (which thereby is the UI thread).
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QVariant>

#include <memory>

#include "vokari/ui/main_window.hpp"

namespace vokari::test {

class WindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto w = ui::MainWindow::create();
        ASSERT_TRUE(w) << w.error().message;
        window_ = std::make_unique<ui::MainWindow>(std::move(w).value());
    }
    static void TearDownTestSuite() { window_.reset(); }
    static const ui::MainWindow& w() { return *window_; }
    // Properties the facade does not read back.
    static QVariant prop(const char* name) { return w().state_holder(name)->property(name); }
    static QString text(const char* name) { return prop(name).toString(); }

    static inline std::unique_ptr<ui::MainWindow> window_;
};

}  // namespace vokari::test
