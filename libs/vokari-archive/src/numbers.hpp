#pragma once
// Shortest round-trip decimal texts of doubles, in the two forms the archive writes.
#include <string>

namespace vokari::archive::numbers {

// The archive file's counter form: always a fraction ("1234.0"), plain from 1e-5 up to below
// 1e16, else a mantissa and a signed exponent ("1e+16", "1.5e-7"). Finite values only.
std::string json_counter(double v);

// The usage texts' form: integral values without a point ("1834"), others in plain
// notation ("12.5", "0.00000015"); never an exponent.
std::string plain(double v);

}  // namespace vokari::archive::numbers
