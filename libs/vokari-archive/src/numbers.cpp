/*
 * Turns doubles into decimal text by splitting them into their shortest round-trip digits and a
 * power of ten, then laying those digits out again. Both public forms share the split and the
 * plain layout; they differ in the suffix of whole numbers and in whether very large or small
 * values take an exponent.
 */
#include "numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vokari::archive::numbers {

namespace {

// The value is d1.d2d3... x 10^exponent, the digits without trailing zeros.
struct Shortest {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Needs a finite value, since the text is split at its 'e'. 1234.5 prints as "1.2345e+03" and
// gives the digits "12345" and exponent 3.
Shortest shortest(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    Shortest out;
    if (!text.empty() && text.front() == '-') {
        out.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') out.digits += c;
    }
    // from_chars reads a minus sign but rejects a plus, so the plus is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), out.exponent);
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

// Plain notation of the shortest digits; `whole_suffix` is appended to integral values.
std::string plain_from(const Shortest& s, std::string_view whole_suffix) {
    std::string out = s.negative ? "-" : "";
    // 1.5e-7 has point -6: "0.", six zeros, "15". 12.5 has point 2 of 3 digits and is split; 1200
    // has point 4 of 2 digits and is padded with two zeros.
    const int point = s.exponent + 1;  // digits before the decimal point
    const int n = static_cast<int>(s.digits.size());
    if (s.digits == "0") {
        out += '0';
        out += whole_suffix;
    } else if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += s.digits;
    } else if (point >= n) {
        out += s.digits;
        out.append(static_cast<std::size_t>(point - n), '0');
        out += whole_suffix;
    } else {
        out.append(s.digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(s.digits, static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

std::string json_counter(double v) {
    const Shortest s = shortest(v);
    const double mag = std::fabs(v);
    // Zero lies below the lower bound and needs its own test; negative zero keeps its sign as
    // "-0.0".
    if (mag == 0.0 || (mag >= 1e-5 && mag < 1e16)) return plain_from(s, ".0");
    std::string out = s.negative ? "-" : "";
    out += s.digits[0];
    if (s.digits.size() > 1) {
        out += '.';
        out.append(s.digits, 1);
    }
    out += s.exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(s.exponent));
    return out;
}

std::string plain(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    return plain_from(shortest(v), "");
}

}  // namespace vokari::archive::numbers
