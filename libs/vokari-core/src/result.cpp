#include "vokari/core/result.hpp"

namespace vokari {

std::string Error::to_string() const {
    std::string out = kind;
    if (code) {
        out += " (code " + std::to_string(*code) + ")";
    }
    if (!message.empty()) {
        if (!out.empty()) out += ": ";
        out += message;
    }
    return out;
}

}  // namespace vokari
