#pragma once
// Output events of a translation direction and the service's recovery status of a direction.
// Both are tagged records; the tag may stand anywhere among the members, may be given as the
// variant's index, and the array form (tag first) is accepted too.
#include <cstdint>
#include <string>
#include <variant>

#include "vokari/api/records.hpp"

namespace vokari::api {

struct OutputControl {
    struct Caption {
        OutputCaption caption;
        bool operator==(const Caption&) const = default;
    };
    struct Begin {
        OutputDelivery delivery;
        bool operator==(const Begin&) const = default;
    };
    struct GenerationEnd {
        std::string delivery_id;
        std::uint64_t final_end_sample = 0;
        bool operator==(const GenerationEnd&) const = default;
    };
    struct SenderEnd {
        std::string delivery_id;
        std::uint64_t final_end_sample = 0;
        std::uint64_t transport_epoch = 1;
        bool operator==(const SenderEnd&) const = default;
    };

    std::variant<Caption, Begin, GenerationEnd, SenderEnd> value;

    static JsonResult<OutputControl> from_json(const Json& value);
    // Written tag first, for peers and tests; the client only reads it.
    Json to_json() const;
    bool operator==(const OutputControl&) const = default;
};

struct DirectionStatus {
    // The first alternative carries no member initialisers: a variant value-initialises it.
    struct Retrying {
        std::uint8_t attempt;
        std::uint8_t total;
        bool operator==(const Retrying&) const = default;
    };
    struct Recovered {
        bool operator==(const Recovered&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };

    std::variant<Retrying, Recovered, Unavailable> value;

    static JsonResult<DirectionStatus> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const DirectionStatus&) const = default;
};

}  // namespace vokari::api
