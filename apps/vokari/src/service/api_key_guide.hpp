#pragma once
// The service page's guide to getting an API key, on the service's own site.
#include <memory>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

void open_api_key_guide(const ui::MainWindow& window, const WebPages& pages, ui::ServiceProvider service);

void register_api_key_guide_handler(const ui::MainWindow& window, std::shared_ptr<const WebPages> pages);

}  // namespace vokari::actions
