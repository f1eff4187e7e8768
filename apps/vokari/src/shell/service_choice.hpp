#pragma once
// The window's numbering of the translation services and the program's services, both ways: the
// service screens, the account area and the venue all read the window's choice through it.
#include "vokari/api/languages.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// The settings' service for the window's one; Doubao for anything else.
inline api::ProviderKind provider_of(ui::ServiceProvider provider) {
    switch (provider) {
        case ui::ServiceProvider::Gemini: return api::ProviderKind::Gemini;
        case ui::ServiceProvider::OpenAI: return api::ProviderKind::OpenAI;
        case ui::ServiceProvider::Qwen: return api::ProviderKind::Qwen;
        default: return api::ProviderKind::Doubao;
    }
}

// The window's service for the settings' one: all four services.
inline ui::ServiceProvider service_of(api::ProviderKind provider) {
    switch (provider) {
        case api::ProviderKind::Gemini: return ui::ServiceProvider::Gemini;
        case api::ProviderKind::OpenAI: return ui::ServiceProvider::OpenAI;
        case api::ProviderKind::Qwen: return ui::ServiceProvider::Qwen;
        case api::ProviderKind::Doubao: break;
    }
    return ui::ServiceProvider::Doubao;
}

}  // namespace vokari::actions
