#include "tagged.hpp"

namespace vokari::api::detail {

JsonResult<std::size_t> read_variant_tag(const Json& value, std::string_view tag,
                                         std::span<const std::string_view> variants, std::string_view expected,
                                         bool integer_tags) {
    const Json* tag_value = nullptr;
    if (value.is_object()) {
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (key != tag) continue;
            if (tag_value != nullptr) return Err(json::duplicate_field(tag));
            tag_value = &member;
        }
    } else if (value.is_array()) {
        if (!value.empty()) tag_value = &value.front();
    } else {
        return Err(json::invalid_type(value, expected));
    }
    if (tag_value == nullptr) return Err(json::missing_field(tag));
    if (tag_value->is_string()) return json::find_variant(tag_value->get_ref<const std::string&>(), variants);
    bool non_negative =
        tag_value->is_number_unsigned() || (tag_value->is_number_integer() && tag_value->get<std::int64_t>() >= 0);
    if (integer_tags && non_negative) {
        std::uint64_t index = tag_value->get<std::uint64_t>();
        if (index >= variants.size()) {
            return Err(json::invalid_value(*tag_value, "variant index 0 <= i < " + std::to_string(variants.size())));
        }
        return static_cast<std::size_t>(index);
    }
    return Err(json::invalid_type(*tag_value, "variant identifier"));
}

JsonResult<void> check_unit_variant(const Json& value, std::string_view expected) {
    if (value.is_array() && value.size() > 1) return Err(json::invalid_length(value.size() - 1, expected));
    return {};
}

}  // namespace vokari::api::detail
