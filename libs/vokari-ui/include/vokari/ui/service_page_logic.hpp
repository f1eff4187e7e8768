#pragma once
// The rules of the translation service page that are more than a binding: what a service card
// shows and allows, the key status line, the per-service heading and the route sentence. A service
// is the window's ServiceProvider; any other value names none.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "vokari/ui/window_types.hpp"

namespace vokari::ui::service_page {

// One card's state, from its service row's flags and the window's. The card reads it as a value.
struct CardState {
    Q_GADGET
    QML_VALUE_TYPE(serviceCardState)
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)
    Q_PROPERTY(bool selected MEMBER selected FINAL)
    Q_PROPERTY(bool badge_green MEMBER badge_green FINAL)
    Q_PROPERTY(QString badge_text MEMBER badge_text FINAL)

public:
    bool enabled = false;
    bool selected = false;
    bool badge_green = false;
    QString badge_text;
};
CardState card_state(ServiceProvider service, bool available, bool key_configured, ServiceProvider chosen_service,
                      bool session_active, bool venue_live, bool signed_in, bool english);

QString short_name(ServiceProvider service, bool english);
QString full_name(ServiceProvider service, bool english);
// "千问 Live 设置" and the like; empty for an unknown service.
QString settings_heading(ServiceProvider service, bool english);

// The key status line of the chosen service. The saved-to-file notice shows only while that
// service has a stored key, so it never vouches for a service whose key is missing.
QString key_status_line(KeyStatus status, bool key_configured, bool english);
QString key_button_label(bool key_configured, bool english);

// The sentence under the language fields: composed from the two sides' language names (in the
// language of `english_names`) once the catalogue is filled; before that the fixed sentence of the
// saved pair, in the interface language.
QString route_sentence(bool composed, const QString& speak_name, const QString& listen_name, bool english_names,
                       int pair_index, bool english);

}  // namespace vokari::ui::service_page

namespace vokari::ui {

class ServicePageLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE vokari::ui::service_page::CardState card_state(vokari::ui::ServiceProvider service, bool available,
                                                               bool key_configured,
                                                               vokari::ui::ServiceProvider chosen_service,
                                                               bool session_active, bool venue_live, bool signed_in,
                                                               bool english) const {
        return service_page::card_state(service, available, key_configured, chosen_service, session_active, venue_live,
                                        signed_in, english);
    }
    Q_INVOKABLE QString short_name(vokari::ui::ServiceProvider service, bool english) const {
        return service_page::short_name(service, english);
    }
    Q_INVOKABLE QString full_name(vokari::ui::ServiceProvider service, bool english) const {
        return service_page::full_name(service, english);
    }
    Q_INVOKABLE QString settings_heading(vokari::ui::ServiceProvider service, bool english) const {
        return service_page::settings_heading(service, english);
    }
    Q_INVOKABLE QString key_status_line(vokari::ui::KeyStatus status, bool key_configured, bool english) const {
        return service_page::key_status_line(status, key_configured, english);
    }
    Q_INVOKABLE QString key_button_label(bool key_configured, bool english) const {
        return service_page::key_button_label(key_configured, english);
    }
    Q_INVOKABLE QString route_sentence(bool composed, const QString& speak_name, const QString& listen_name,
                                       bool english_names, int pair_index, bool english) const {
        return service_page::route_sentence(composed, speak_name, listen_name, english_names, pair_index, english);
    }
};

}  // namespace vokari::ui
