/*
 * Connects two requests from the window's screens, copying a text and quitting, to the desktop.
 * The handlers hold the window weakly and do nothing once it is gone. The copy ends in a toast
 * that tells whether it worked.
 */
#include "shell/window_services.hpp"

#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

// Qt last: its keyword macros would break the engine headers.
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

#include <chrono>

namespace vokari::actions {

void copy_text(const ui::MainWindow& w, const QString& text) {
    bool copied = false;
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
        // Setting the text returns no result, so it is read back and compared. With no clipboard
        // at all, copied stays false and the failure toast shows.
        copied = clipboard->text() == text;
    }
    ui::show_toast(w, copied ? ui::SaidText("已复制", "Copied") : ui::SaidText("复制失败", "Copy failed"),
                   std::chrono::milliseconds(2000));
}

void register_window_service_handlers(const ui::MainWindow& window) {
    const ui::MainWindowWeak weak = window.as_weak();
    // The receiver is the context object of both connections, so Qt drops them when it is
    // destroyed.
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::WindowServices);
    QObject::connect(&window.settings_controller(), &ui::SettingsController::copy_requested, receiver,
                     [weak](const QString& text) {
                         if (auto w = weak.upgrade()) copy_text(*w, text);
                     });
    // Ends the program the way closing its window does, so shut-down runs its ordinary course.
    QObject::connect(&window.wizard_controller(), &ui::WizardController::quit_requested, receiver, [weak] {
        if (auto w = weak.upgrade(); w && w->window()) w->window()->close();
    });
}

}  // namespace vokari::actions
