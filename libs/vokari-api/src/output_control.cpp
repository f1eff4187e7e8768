/*
 * Converts output controls and direction statuses between JSON objects and variants, using a
 * string member of the object to say which alternative it holds. Reading turns that string into a
 * position in a tag table and switches on it; writing goes the other way and looks the string up
 * by the variant's index. Both directions thus share one table per type, and table order, switch
 * cases and variant order have to agree.
 */
#include "vokari/api/output_control.hpp"

#include <array>

#include "tagged.hpp"
#include "wire.hpp"

namespace vokari::api {
namespace {

// The position of each tag is its alternative's index in OutputControl::value: "begin" is 1, so
// case 1 reads a Begin and a stored Begin is written as "begin". Inserting or reordering a tag
// means changing the variant and the switch in from_json together with it.
constexpr std::array<std::string_view, 4> kControlTags{"caption", "begin", "generation_end", "sender_end"};
constexpr std::array<std::string_view, 3> kStatusStates{"retrying", "recovered", "unavailable"};

// Lifts the result for one alternative into a result for the whole control. The error is moved
// through unchanged, so a caller sees the message of the alternative that failed.
template <class V>
JsonResult<OutputControl> wrap_control(JsonResult<V> variant) {
    if (!variant) return Err(std::move(variant).error());
    return OutputControl{std::move(variant).value()};
}

}  // namespace

JsonResult<OutputControl> OutputControl::from_json(const Json& value) {
    using json::ObjectReader;
    VOKARI_TRY(std::size_t index,
               detail::read_variant_tag(value, "type", kControlTags, "internally tagged enum OutputControl", true));
    switch (index) {
        case 0:
            return wrap_control(detail::read_struct_variant<Caption>(
                value, "type", "struct variant OutputControl::Caption",
                [](ObjectReader& r, Caption& out) { out.caption = r.required("caption", OutputCaption::from_json); }));
        case 1:
            return wrap_control(detail::read_struct_variant<Begin>(
                value, "type", "struct variant OutputControl::Begin",
                [](ObjectReader& r, Begin& out) { out.delivery = r.required("delivery", OutputDelivery::from_json); }));
        case 2:
            return wrap_control(detail::read_struct_variant<GenerationEnd>(
                value, "type", "struct variant OutputControl::GenerationEnd", [](ObjectReader& r, GenerationEnd& out) {
                    out.delivery_id = r.required("delivery_id", read_opaque_id);
                    out.final_end_sample = r.required<std::uint64_t>("final_end_sample");
                }));
        // Index 3, "sender_end", lands here. A further tag added to the table would also fall into
        // this branch until it gets a case of its own.
        default:
            return wrap_control(detail::read_struct_variant<SenderEnd>(
                value, "type", "struct variant OutputControl::SenderEnd", [](ObjectReader& r, SenderEnd& out) {
                    out.delivery_id = r.required("delivery_id", read_opaque_id);
                    out.final_end_sample = r.required<std::uint64_t>("final_end_sample");
                    // Zero is refused for the epoch, while final_end_sample above may be zero.
                    out.transport_epoch = r.required("transport_epoch", read_nonzero_u64);
                }));
    }
}

Json OutputControl::to_json() const {
    Json out = Json::object();
    // The tag comes from the index alone and the branches below add only the members of that
    // alternative, so the two stay in step only while the table follows the variant's order.
    out["type"] = kControlTags[this->value.index()];
    if (const auto* v = std::get_if<Caption>(&this->value)) {
        out["caption"] = v->caption.to_json();
    } else if (const auto* v = std::get_if<Begin>(&this->value)) {
        out["delivery"] = v->delivery.to_json();
    } else if (const auto* v = std::get_if<GenerationEnd>(&this->value)) {
        out["delivery_id"] = v->delivery_id;
        out["final_end_sample"] = v->final_end_sample;
    } else if (const auto* v = std::get_if<SenderEnd>(&this->value)) {
        out["delivery_id"] = v->delivery_id;
        out["final_end_sample"] = v->final_end_sample;
        out["transport_epoch"] = v->transport_epoch;
    }
    return out;
}

JsonResult<DirectionStatus> DirectionStatus::from_json(const Json& value) {
    VOKARI_TRY(std::size_t index,
               detail::read_variant_tag(value, "state", kStatusStates, "internally tagged enum DirectionStatus", true));
    switch (index) {
        case 0: {
            // Reads both counters as 8-bit values, so {"state":"retrying","attempt":2,"total":5}
            // gives index 0 and Retrying{2, 5}.
            VOKARI_TRY(Retrying retrying,
                       detail::read_struct_variant<Retrying>(value, "state", "struct variant DirectionStatus::Retrying",
                                                             [](json::ObjectReader& r, Retrying& out) {
                                                                 out.attempt = r.required<std::uint8_t>("attempt");
                                                                 out.total = r.required<std::uint8_t>("total");
                                                             }));
            return DirectionStatus{retrying};
        }
        case 1:
            // A recovered status carries no data of its own, so the object is only checked and an
            // empty alternative is built.
            VOKARI_TRY_STATUS(detail::check_unit_variant(value, "unit variant DirectionStatus::Recovered"));
            return DirectionStatus{Recovered{}};
        default:
            VOKARI_TRY_STATUS(detail::check_unit_variant(value, "unit variant DirectionStatus::Unavailable"));
            return DirectionStatus{Unavailable{}};
    }
}

Json DirectionStatus::to_json() const {
    Json out = Json::object();
    // Recovered and Unavailable are written with "state" alone; only Retrying adds members.
    out["state"] = kStatusStates[this->value.index()];
    if (const auto* v = std::get_if<Retrying>(&this->value)) {
        out["attempt"] = v->attempt;
        out["total"] = v->total;
    }
    return out;
}

}  // namespace vokari::api
