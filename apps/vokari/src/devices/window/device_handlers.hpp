#pragma once
// The device pickers' handlers: the meeting's microphone, output, volume, direction and listen
// source, and the device refresh.
#include <functional>
#include <memory>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// Microphone, output, volume, direction, listen source, refresh and cable actions.
void register_device_handlers(const ui::MainWindow& window, std::shared_ptr<HandlerContext> meeting);

void select_speak_input(const ui::MainWindow& window, HandlerContext& ctx, int index);
void select_voice_output_device(const ui::MainWindow& window, HandlerContext& ctx, int index);
void keep_speaker_volume(const ui::MainWindow& window, HandlerContext& ctx, int percent);
void swap_direction(const ui::MainWindow& window, HandlerContext& ctx, ui::LanguagePair pair);
void select_listen_source(const ui::MainWindow& window, HandlerContext& ctx, int index);
void use_meeting_bus_source(const ui::MainWindow& window, const std::shared_ptr<HandlerContext>& ctx);
// Leaves the meeting bus for the first system-audio source, through select_listen_source.
void use_system_audio_source(const ui::MainWindow& window, HandlerContext& ctx);
void refresh_audio_devices(const ui::MainWindow& window, HandlerContext& ctx);

}  // namespace vokari::actions
