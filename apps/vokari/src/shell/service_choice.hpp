#pragma once
// The window's numbering of the translation services and the program's services, both ways: the
// service screens, the account area and the venue all read the window's choice through it.
#include "vokari/api/languages.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// The service of provider order; Doubao for anything else.
inline api::ProviderKind provider_of(int provider) {
    switch (provider) {
        case 1: return api::ProviderKind::Gemini;
        case 2: return api::ProviderKind::OpenAI;
        case 3: return api::ProviderKind::Qwen;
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
