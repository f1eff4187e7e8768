#pragma once
// The window takes QString; the program's own texts are UTF-8.
#include <QString>
#include <string_view>

namespace vokari {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vokari
