#include "vokari/ui/main_window.hpp"

#include "vokari/ui/platform_info.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/interface_font.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/qt_texts.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/window_math.hpp"
#include "vokari/ui/window_states.hpp"
#include "live/caption_list_model.hpp"
#include "window_core.hpp"
#include "window_icon.hpp"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace vokari::ui {

namespace {

// Posting: closures go into the application's event queue, which holds them until the loop runs.
// Before the application object exists they wait here; after the loop has ended they are dropped.
struct PostState {
    std::mutex mutex;
    bool ended = false;
    std::vector<std::function<void()>> early;
};

PostState& post_state() {
    static PostState state;
    return state;
}

void queue_on_app(std::function<void()> closure) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [closure = std::move(closure)] {
            try {
                closure();
            } catch (const std::exception& e) {
                qWarning("A closure posted to the UI failed: %s", e.what());
            } catch (...) {
                qWarning("A closure posted to the UI failed");
            }
        },
        Qt::QueuedConnection);
}

// The platform's UI back end, made on first use.
Status ensure_application() {
    // The window renders on the GUI thread. A render thread of its own buys nothing for a window
    // that repaints a few times a second, and costs a second font engine for every face (the CJK
    // faces are large), a heap arena and a GL surface of its own: about 8 MB with a software GL.
    // QSG_RENDER_LOOP set by the user still wins.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP")) qputenv("QSG_RENDER_LOOP", "basic");
    // Nor does it need a depth or stencil buffer, each as large as the window: no item clips
    // under a rotation (stencil clips) and batches drawn back to front need no depth test.
    if (!qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER")) {
        qputenv("QSG_NO_DEPTH_BUFFER", "1");
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(0);
        format.setStencilBufferSize(0);
        QSurfaceFormat::setDefaultFormat(format);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        static int argc = 1;
        static char name[] = "vokari";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    if (!qobject_cast<QGuiApplication*>(app)) return Err(ErrorCode::UiBackend, "the application object is not a GUI one");
    // Closures posted before the back end existed keep their order ahead of later ones: posting
    // queues under the same lock.
    std::lock_guard lock(post_state().mutex);
    for (auto& closure : post_state().early) queue_on_app(std::move(closure));
    post_state().early.clear();
    return {};
}

// The family of the two faces the program carries (the landing's brand texts).
constexpr const char* kDisplayTypeface = "Inter Display";

// The UI globals start as copies of their states and follow them inside the write: they only pass
// the value on, and nothing else in the window waits for them.
void follow_with_globals(const detail::WindowCore& core) {
    QQuickWindow* window = core.window();
    ShellState* shell = core.states().shell();
    PlatformInfo* platform = PlatformInfo::instance(core.engine());
    RuntimeTextBridge* texts = RuntimeTextBridge::instance(core.engine());
    const auto platform_follows = [platform, shell] { platform->follow_windows_platform(shell->windows_platform()); };
    QQmlEngine* engine = core.engine();
    const auto texts_follow = [texts, shell, engine, window] {
        texts->set_to_english(shell->english_ui());
        follow_qt_language(*window, *engine, shell->english_ui());
    };
    // Texts that name no family use the interface font, behind its Latin lead when it is a Chinese
    // face. The display typeface and the lead write Latin only: their Chinese comes from the
    // interface font too, so the landing's Chinese is the later screens' and not a fallback picked
    // by the system (often another region's cut), and a text that names the lead alone (as the
    // window's default family) still writes Chinese in it.
    const auto font_follows = [shell] {
        const QString family = shell->ui_font_family();
        apply_interface_font(family);
        QFont::removeSubstitutions(QString::fromLatin1(kDisplayTypeface));
        QFont::insertSubstitution(QString::fromLatin1(kDisplayTypeface), family);
    };
    platform_follows();
    texts_follow();
    font_follows();
    QObject::connect(shell, &ShellState::windows_platform_changed, window, platform_follows);
    QObject::connect(shell, &ShellState::english_ui_changed, window, texts_follow);
    QObject::connect(shell, &ShellState::ui_font_family_changed, window, font_follows);
}

// Both faces of the display typeface, from the bytes the program carries, before any layer.
Status register_typeface() {
    for (const char* face : {":/vokari/fonts/InterDisplay-Regular.otf", ":/vokari/fonts/InterDisplay-Medium.otf"}) {
        QFile file(QString::fromLatin1(face));
        if (!file.open(QIODevice::ReadOnly)) return Err(ErrorCode::UiFont, std::string("missing face ") + face);
        if (QFontDatabase::addApplicationFontFromData(file.readAll()) < 0) {
            return Err(ErrorCode::UiFont, std::string("the renderer refused ") + face);
        }
    }
    return {};
}

}  // namespace

namespace {

// The controllers' reactions reach the window through a weak handle: the controllers live inside
// the window and must not keep it alive.
template <class Controller>
void hand_keys_back(const MainWindow& main, Controller& controller) {
    QObject::connect(&controller, &Controller::window_keys_wanted, &controller, [weak = main.as_weak()] {
        if (auto w = weak.upgrade()) w->navigation().focus_window_keys();
    });
}

// The controllers' reactions, from the states as the first states and the tree left them.
void start_controller_reactions(const MainWindow& main) {
    AccountController& account = main.account_controller();
    hand_keys_back(main, account);
    account.start_reacting();
    DevicesController& pickers = main.devices_controller();
    hand_keys_back(main, pickers);
    pickers.start_reacting();
    SessionController& session = main.session_controller();
    hand_keys_back(main, session);
    QObject::connect(&session, &SessionController::session_ended, &session, [weak = main.as_weak()] {
        if (auto w = weak.upgrade()) w->history_controller().finish_open_session();
    });
    session.start_reacting();
    main.voices_controller().start_reacting();
    WizardController& wizard = main.wizard_controller();
    hand_keys_back(main, wizard);
    wizard.start_reacting();
    NavigationController& navigation = main.navigation();
    hand_keys_back(main, navigation);
    QObject::connect(&navigation, &NavigationController::support_qr_wanted, &navigation, [weak = main.as_weak()] {
        if (auto w = weak.upgrade()) w->settings_controller().refresh_support_qr();
    });
    navigation.start_reacting();
}

}  // namespace

Result<MainWindow> MainWindow::create(const std::function<void(const MainWindow&)>& first_states) {
    if (Status s = ensure_application(); !s) return Unexpected<Error>{s.error()};
    if (Status s = register_typeface(); !s) return Unexpected<Error>{s.error()};

    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Vokari/Ui/MainWindow.qml")));
    // The layers are loaded when the tree completes; the first states go in before that, and the
    // derived states are computed from them once, after them.
    std::optional<InterfaceWindow::LinkLater> link_later(std::in_place);
    QObject* object = component.beginCreate(engine->rootContext());
    link_later.reset();
    if (!object) return Err(ErrorCode::UiWindow, component.errorString().toStdString());
    // The window's C++ has made its state objects, with their starts, before QML set any state.
    auto* window = qobject_cast<InterfaceWindow*>(object);
    if (!window) {
        component.completeCreate();
        delete object;
        return Err(ErrorCode::UiWindow, "the main window component is not the interface's window");
    }

    auto core = std::make_shared<detail::WindowCore>(std::move(engine), window);
    MainWindow main(core);
    if (first_states) first_states(main);
    window->states().link(RuntimeTextBridge::instance(core->engine()));
    component.completeCreate();
    follow_with_globals(*core);
    window->setIcon(QIcon(QPixmap::fromImage(window_icon(256))));
    start_controller_reactions(main);
    // A dialog the first states opened keeps the keyboard.
    main.navigation().focus_window_keys();
    return main;
}

void MainWindow::draw_without_gpu() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

MainWindowWeak MainWindow::as_weak() const {
    return MainWindowWeak(std::this_thread::get_id(), core_);
}

namespace {

// Makes the window, with its frame, no larger than the screen's available area, and centres the
// framed window in it. `wanted` is the size asked for, not the one the platform reports back
// later; it comes back lowered to what fits. A window made smaller than its minimum lowers the
// minimum with it, so the user cannot drag it back over the screen's edge.
void fit_into(QQuickWindow* w, QSize& wanted, const QRect& area, const QMargins& frame) {
    if (area.width() - frame.left() - frame.right() <= 0 || area.height() - frame.top() - frame.bottom() <= 0) return;
    const WindowFit fit = fit_window(area, frame, wanted);
    wanted = wanted.boundedTo(fit.size);
    w->setMinimumSize(w->minimumSize().boundedTo(wanted));
    w->resize(wanted);
    w->setFramePosition(fit.frame_position);
}

}  // namespace

void MainWindow::fit_to_screen() const {
    QQuickWindow* w = core_->window();
    QScreen* screen = w->screen();
    if (!screen) return;
    // The size the window's own description asks for, before any platform has answered.
    auto wanted = std::make_shared<QSize>(w->size());
    // The platform window knows its frame once it exists (a window manager's, only once mapped).
    w->create();
    const QMargins frame = w->frameMargins();
    fit_into(w, *wanted, screen->availableGeometry(), frame);
    if (!frame.isNull()) return;
    // A window manager frames the window only once it is mapped: at the first frame drawn the
    // window is fitted again with its title bar and borders, which would otherwise push its
    // bottom off a screen that it fills.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(
        w, &QQuickWindow::frameSwapped, w,
        [w, wanted, once] {
            QObject::disconnect(*once);
            const QMargins framed = w->frameMargins();
            if (!framed.isNull() && w->screen()) fit_into(w, *wanted, w->screen()->availableGeometry(), framed);
        },
        Qt::QueuedConnection);
}

Status MainWindow::run() const {
    QQuickWindow* w = core_->window();
    fit_to_screen();
    w->show();
    if (!w->handle()) return Err(ErrorCode::UiShow, "the platform window could not be made");
    QGuiApplication::exec();
    {
        std::lock_guard lock(post_state().mutex);
        post_state().ended = true;
    }
    w->hide();
    return {};
}

Theme& MainWindow::global_theme() const {
    return *Theme::instance(core_->engine());
}

QQuickWindow* MainWindow::window() const {
    return core_->window();
}

// The window's own controllers, made with its state objects and held by them from its creation
// to its end: the screens act through the same ones.
SessionController& MainWindow::session_controller() const {
    return *core_->states().session_controller();
}

ServiceKeysController& MainWindow::service_keys() const {
    return *core_->states().service_keys();
}

AccountController& MainWindow::account_controller() const {
    return *core_->states().account_controller();
}

WizardController& MainWindow::wizard_controller() const {
    return *core_->states().wizard_controller();
}

HistoryController& MainWindow::history_controller() const {
    return *core_->states().history_controller();
}

DevicesController& MainWindow::devices_controller() const {
    return *core_->states().devices_controller();
}

NavigationController& MainWindow::navigation() const {
    return *core_->states().navigation();
}

VoicesController& MainWindow::voices_controller() const {
    return *core_->states().voices_controller();
}

SettingsController& MainWindow::settings_controller() const {
    return *core_->states().settings_controller();
}

VenueController& MainWindow::venue_controller() const {
    return *core_->states().venue_controller();
}

void MainWindow::settle_reactions() const {
    const std::vector<DeferredReactions*> queues{&account_controller().reactions(), &devices_controller().reactions(),
                                                 &session_controller().reactions(), &voices_controller().reactions(),
                                                 &wizard_controller().reactions(), &navigation().reactions()};
    // One queue's reactions may write what another follows: each settles again while any waits.
    constexpr int max_rounds = 64;
    const auto waiting = [&queues] {
        return std::any_of(queues.begin(), queues.end(), [](const DeferredReactions* q) { return q->waiting() > 0; });
    };
    for (int round = 0; round < max_rounds && waiting(); ++round) {
        for (DeferredReactions* queue : queues) queue->settle();
    }
}

QObject* MainWindow::fresh_receiver(HandlerGroup group) const {
    QPointer<QObject>& held = core_->receivers()[std::size_t(group)];
    delete held.data();
    held = new QObject(core_->window());
    return held.data();
}

QObject* MainWindow::attached(const std::type_info& kind, const std::function<QObject*()>& make) const {
    QPointer<QObject>& held = core_->attachments()[std::type_index(kind)];
    if (!held) {
        held = make();
        held->setParent(core_->window());
    }
    return held.data();
}

QObject* MainWindow::state_holder(std::string_view name) const {
    return detail::state_holder(core_->window(), std::string(name).c_str());
}

#ifdef VOKARI_TEST_SEAMS
bool MainWindow::write_for_test(std::string_view name, const QVariant& value) const {
    return core_->states().write_for_test(QString::fromUtf8(name.data(), qsizetype(name.size())), value);
}
#endif

void MainWindow::set_platform_facts(const PlatformFacts& facts) const {
    PlatformInfo::instance(core_->engine())->set_facts(facts);
}

void MainWindow::apply_caption_changes(const CaptionChanges& changes) const {
    CaptionFeed* feed = CaptionFeed::of(core_->engine());
    if (!feed) return;
    const bool was_empty = feed->empty();
    const bool times_changed = feed->apply(changes);
    const LiveRows& rows = feed->rows();
    SessionController& session = session_controller();
    if (times_changed) session.name_session_by_times(rows.times);
    // The list's own rows come from the feed; the caption rows say only whether there are any.
    if (feed->empty() != was_empty) {
        std::optional<CaptionRow> first;
        if (!feed->empty()) first = CaptionRow{rows.rows[0].original, rows.rows[0].translation, rows.rows[0].mine};
        session.show_captions_present(first ? &*first : nullptr);
    }
}

void MainWindow::clear_live_captions() const { apply_caption_changes(CaptionChanges{{}, 0, 0}); }

std::vector<CaptionRow> MainWindow::live_captions() const {
    std::vector<CaptionRow> out;
    if (CaptionFeed* feed = CaptionFeed::of(core_->engine())) {
        for (const LiveCaption& r : feed->rows().rows) out.push_back({r.original, r.translation, r.mine});
    }
    return out;
}

QStringList MainWindow::live_caption_times() const {
    CaptionFeed* feed = CaptionFeed::of(core_->engine());
    return feed ? feed->rows().times : QStringList{};
}

PlatformFacts MainWindow::platform_facts() const { return PlatformInfo::instance(core_->engine())->facts(); }

std::optional<MainWindow> MainWindowWeak::upgrade() const {
    // The thread is tested at every call, before the window is touched at all.
    if (std::this_thread::get_id() != owner_) return std::nullopt;
    std::shared_ptr<detail::WindowCore> core = core_.lock();
    if (!core) return std::nullopt;
    return MainWindow(std::move(core));
}

bool post_to_ui(std::function<void()> closure) {
    if (!closure) return false;
    std::lock_guard lock(post_state().mutex);
    if (post_state().ended) return false;
    if (!QCoreApplication::instance())
        post_state().early.push_back(std::move(closure));
    else
        queue_on_app(std::move(closure));
    return true;
}

}  // namespace vokari::ui
