// Direction texts, version texts and download addresses: never crash, and a parsed direction
// comes back unchanged from its text.
#include <cstdio>
#include <cstdlib>

#include "round_trip.hpp"
#include "vokari/api/language_direction.hpp"
#include "vokari/api/version.hpp"

using namespace vokari::api;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::as_text(data, size);
    if (auto direction = LanguageDirection::parse(text)) {
        std::string written = direction->to_text();
        // The directions are compared, not the texts, because one direction has several spellings:
        // "zh->en" is written as "zh-en".
        auto again = LanguageDirection::parse(written);
        if (!again || *again != *direction) fuzz::fail("a direction changed on a round trip", written);
        auto back = direction->swapped().swapped();
        if (back != *direction) fuzz::fail("swapping twice changed a direction", written);
    }
    // The input length fills the second member, so it varies with the input without taking bytes
    // from the text.
    Release release{std::string(text), size};
    VersionOrder self = compare_versions(release, release);
    // Arbitrary text need not be a comparable version, so NotComparable is accepted here; any
    // other order of a release against itself aborts.
    if (self != VersionOrder::Equal && self != VersionOrder::NotComparable)
        fuzz::fail("a release is not equal to itself", text);
    (void)compare_versions(release, client_version());
    (void)is_official_download_url(text);
    Notice notice{std::string(text), release, std::string(text), std::string(text), std::string(text), false};
    (void)is_valid_release(notice);
    return 0;
}
