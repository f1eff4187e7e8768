#include "controller/session_control.hpp"

#include <QString>

namespace vokari::controller {

engine::ProviderKind provider_kind(std::string_view provider) {
    if (provider == "gemini") return engine::ProviderKind::Gemini;
    if (provider == "openai") return engine::ProviderKind::OpenAI;
    if (provider == "qwen") return engine::ProviderKind::Qwen;
    return engine::ProviderKind::Doubao;
}

namespace {

void start_translation(const ui::MainWindow& w, SessionControl& c) {
    if (w.get_session_active()) return;
    std::string provider;
    std::string direction_text;
    {
        auto s = c.settings->lock();
        provider = s->provider;
        direction_text = s->direction;
    }
    api::LanguageDirection direction;
    if (c.refresh_languages) {
        c.refresh_languages();
        direction = c.language_direction->get();
    } else {
        direction = api::LanguageDirection::parse(direction_text).value_or(api::LanguageDirection::zh_en());
        c.language_direction->set(direction);
    }
    const std::array<bool, 2> wanted{c.speak_route, c.listen_route};
    if (!wanted[0] && !wanted[1]) {
        w.set_session_error_text(QStringLiteral("请选择至少一路可用音频来源，并检查输出设备"));
        return;
    }
    w.set_session_active(true);
    w.set_session_started(false);
    w.set_session_status_text(QStringLiteral("正在连接"));
    w.set_session_error_text(QString());
    c.commands->set_directions(wanted);
    const auto kind = provider_kind(provider);
    for (engine::Direction d : {engine::kSpeak, engine::kListen}) {
        if (!wanted[static_cast<std::size_t>(d)]) continue;
        // Whatever ran before under this direction ends first; the start takes the next generation.
        const std::uint64_t seen = c.commands->stop(d);
        if (!c.commands->start(engine::StartRequest{direction, d, kind}, seen)) {
            w.set_session_active(false);
            w.set_session_status_text(QStringLiteral("连接失败"));
            w.set_session_error_text(QStringLiteral("音频会话控制线程已关闭"));
            return;
        }
    }
}

void stop_translation(const ui::MainWindow& w, SessionControl& c) {
    c.commands->stop(engine::kSpeak);
    c.commands->stop(engine::kListen);
    w.set_session_active(false);
    w.set_session_started(false);
    w.set_session_status_text(QStringLiteral("已停止"));
}

}  // namespace

void wire_session_control(const ui::MainWindow& window, std::shared_ptr<SessionControl> control) {
    window.on_start_translation([weak = window.as_weak(), control] {
        if (auto w = weak.upgrade()) start_translation(*w, *control);
    });
    window.on_stop_translation([weak = window.as_weak(), control] {
        if (auto w = weak.upgrade()) stop_translation(*w, *control);
    });
}

}  // namespace vokari::controller
