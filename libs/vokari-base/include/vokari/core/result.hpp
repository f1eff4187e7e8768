#pragma once
// Failures are returned values: Result<T, E> holds either a value or an error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "vokari/core/error_code.hpp"

namespace vokari {

// A failure's code, which is what callers decide on, and its kind: the code's name ("RTC_JOIN"), as
// logs and stored records write it. Beside them an optional number the failure came with (an errno,
// an HTTP status) and a short English message. User texts are made from the code near the UI.
struct Error {
    std::string kind;
    std::optional<std::int64_t> number;
    std::string message;
    // What the failure is about (a device id, a file name), for the user's text; may be empty.
    std::string subject;
    ErrorCode code = ErrorCode::None;
    // The message already leads with the code's name (or is the name alone), as the layer that
    // codes a failure's words wrote it: whoever codes words again leaves them as they are.
    bool words_coded = false;

    Error() = default;
    Error(ErrorCode code_, std::string message_ = {})
        : kind(error_code_name(code_)), message(std::move(message_)), code(code_) {}
    Error(ErrorCode code_, std::int64_t number_, std::string message_)
        : kind(error_code_name(code_)), number(number_), message(std::move(message_)), code(code_) {}
    Error about(std::string what) && {
        subject = std::move(what);
        return std::move(*this);
    }
    // Marks the message as already led by the code's name.
    Error coded_words(bool coded = true) && {
        words_coded = coded;
        return std::move(*this);
    }

    // "KIND (code N): message", leaving out the parts that are absent.
    std::string to_string() const {
        std::string out = kind;
        if (number) out += " (code " + std::to_string(*number) + ")";
        if (!message.empty()) {
            if (!out.empty()) out += ": ";
            out += message;
        }
        return out;
    }
    bool operator==(const Error&) const = default;
};

// What a log line or a test's message shows of a failure: its to_string(). The text goes out as a
// string_view, which Error cannot be made from, so this stays out of streaming the text itself.
template <class Stream>
    requires requires(Stream& out, std::string_view text) { out << text; }
Stream& operator<<(Stream& out, const Error& error) {
    const std::string text = error.to_string();
    out << std::string_view(text);
    return out;
}

template <class E>
struct Unexpected {
    E error;
};

template <class E>
Unexpected<std::decay_t<E>> Err(E&& e) {
    return Unexpected<std::decay_t<E>>{std::forward<E>(e)};
}
inline Unexpected<Error> Err(ErrorCode code, std::string message) {
    return Unexpected<Error>{Error(code, std::move(message))};
}
inline Unexpected<Error> Err(ErrorCode code, std::int64_t number, std::string message) {
    return Unexpected<Error>{Error(code, number, std::move(message))};
}

template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    Result()
        requires std::is_default_constructible_v<T>
        : v_(std::in_place_index<0>) {}
    template <class U = T>
        requires std::is_constructible_v<T, U&&> &&
                 (!std::is_same_v<std::decay_t<U>, Result>) &&
                 (!std::is_same_v<std::decay_t<U>, Unexpected<E>>)
    Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class G>
        requires std::is_constructible_v<E, G&&>
    Result(Unexpected<G> err) : v_(std::in_place_index<1>, std::move(err.error)) {}

    bool has_value() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(v_); }
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

    template <class U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> v_;
};

// Result<void, E>: success carries nothing.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <class G>
        requires std::is_constructible_v<E, G&&>
    Result(Unexpected<G> err) : err_(std::move(err.error)) {}

    bool has_value() const noexcept { return !err_.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }
    void value() const {}
    E& error() & { return *err_; }
    const E& error() const& { return *err_; }
    E&& error() && { return std::move(*err_); }

private:
    std::optional<E> err_;
};

using Status = Result<void, Error>;

// Propagate an error to the caller: VOKARI_TRY(auto x, expr);
#define VOKARI_CONCAT_INNER(a, b) a##b
#define VOKARI_CONCAT(a, b) VOKARI_CONCAT_INNER(a, b)
#define VOKARI_TRY_IMPL(tmp, decl, expr)          \
    auto tmp = (expr);                            \
    if (!tmp) return ::vokari::Err(std::move(tmp).error()); \
    decl = std::move(tmp).value()
#define VOKARI_TRY(decl, expr) VOKARI_TRY_IMPL(VOKARI_CONCAT(vokari_try_, __LINE__), decl, expr)
#define VOKARI_TRY_STATUS(expr)                                            \
    do {                                                                   \
        auto vokari_status_ = (expr);                                      \
        if (!vokari_status_) return ::vokari::Err(std::move(vokari_status_).error()); \
    } while (0)

}  // namespace vokari
