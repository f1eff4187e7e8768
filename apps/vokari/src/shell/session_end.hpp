#pragma once
// What ending a meeting's session does that the session's handlers and the history page's finish
// of the open session both do: both inputs released, the open archive session closed.
#include <functional>
#include <string>

#include "shell/handler_context.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// Disarms both restarts, releases the microphone and the listen source, and resets the
// microphone texts of a window that still exists.
void release_audio_inputs(HandlerContext& ctx, const ui::MainWindowWeak& window);

// Closes the open archive session unless it belongs to a venue (history locked by the caller).
void close_meeting_archive(archive::ArchiveHistory& history, const std::function<void(const std::string&)>& on_error);

}  // namespace vokari::actions
