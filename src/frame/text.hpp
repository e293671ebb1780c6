#pragma once
// Fixed-width, NUL-terminated text fields of the records. A field of width N
// holds at most N UTF-8 characters (room for four bytes each); a longer value
// is cut after its N-th character, never inside one, and never overflows.

#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/utf8.hpp"

namespace staffomat {

template <std::size_t N>
struct Text {
    static constexpr std::size_t width = N;         // characters, as VARCHAR(N)
    static constexpr std::size_t capacity = 4 * N;  // bytes: N characters of up to four

    char v[capacity + 1] = {};

    Text() = default;
    Text(std::string_view s) { assign(s); }  // NOLINT: implicit by design
    Text(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }

    Text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    Text& operator=(const char* s) {
        assign(s ? std::string_view(s) : std::string_view());
        return *this;
    }
    template <std::size_t M>
    Text& operator=(const Text<M>& other) {
        assign(other.view());
        return *this;
    }

    void assign(std::string_view s) {
        // Stop at an embedded NUL as a C string would.
        const std::size_t nul = s.find('\0');
        if (nul != std::string_view::npos) s = s.substr(0, nul);
        s = utf8_prefix(s, N);
        if (!s.empty()) std::memmove(v, s.data(), s.size());
        std::memset(v + s.size(), 0, capacity + 1 - s.size());
    }
    void clear() { std::memset(v, 0, capacity + 1); }

    const char* c_str() const { return v; }
    std::string_view view() const { return std::string_view(v, ::strnlen(v, capacity)); }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT: implicit by design
    bool empty() const { return v[0] == '\0'; }
    std::size_t size() const { return view().size(); }  // in bytes, as std::string_view

    // Cut the text before the first blank, if there is one.
    void cut_at_blank() {
        const std::size_t pos = view().find(' ');
        if (pos != std::string_view::npos) assign(view().substr(0, pos));
    }

    friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
    template <std::size_t M>
    friend bool operator==(const Text& a, const Text<M>& b) {
        return a.view() == b.view();
    }
    friend auto operator<=>(const Text& a, std::string_view b) { return a.view() <=> b; }
    template <std::size_t M>
    friend auto operator<=>(const Text& a, const Text<M>& b) {
        return a.view() <=> b.view();
    }
};

}  // namespace staffomat
