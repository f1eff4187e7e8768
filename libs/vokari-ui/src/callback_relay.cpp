/*
 * Passes each fired callback number and its arguments to one replaceable sink, dropping them while
 * none is set.
 */
#include "vokari/ui/callback_relay.hpp"

namespace vokari::ui {

CallbackRelay::CallbackRelay(QObject* parent) : QObject(parent) {}

void CallbackRelay::set_sink(Sink sink) {
    sink_ = std::move(sink);
}

void CallbackRelay::fire(int callback, const QVariantList& args) {
    if (sink_) sink_(callback, args);
}

}  // namespace vokari::ui
