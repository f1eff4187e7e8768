/*
 * Feeds raw bytes to the server message reader; an accepted message must survive the round trip,
 * and the page and error code checks may give either answer.
 */
#include "round_trip.hpp"
#include "vokari/api/server_message.hpp"

using namespace vokari::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto message = Server::deserialize(fuzz::as_text(data, size));
    if (!message) return 0;
    if (const auto* page = std::get_if<Server::OutputPage>(&message->value)) (void)page->page.validate();
    if (const auto* error = std::get_if<Server::Error>(&message->value)) (void)error->is_well_formed_code();
    fuzz::check_round_trip(*message, Server::from_json);
    return 0;
}
