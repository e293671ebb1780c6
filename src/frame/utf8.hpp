#pragma once
// UTF-8 texts measured in characters, as the schemas measure them
// (VARCHAR(n) on PostgreSQL, length() on SQLite). A character is one
// well-formed UTF-8 sequence; any other byte counts as a character of its own
// and is kept or dropped whole, never replaced, so a cut never splits a
// character and never changes the bytes it keeps.

#include <cstddef>
#include <string>
#include <string_view>

namespace staffomat {

namespace detail {
std::string_view utf8_prefix_scan(std::string_view s, std::size_t chars) noexcept;
}  // namespace detail

// The first `chars` characters of s; all of s when it has no more.
inline std::string_view utf8_prefix(std::string_view s, std::size_t chars) noexcept {
    // Every character has at least one byte: a text with no more bytes than
    // characters allowed fits whole. Almost every value read is such a text.
    if (s.size() <= chars) return s;
    return detail::utf8_prefix_scan(s, chars);
}

// The number of characters of s.
[[nodiscard]] std::size_t utf8_length(std::string_view s) noexcept;

// Whether s is well-formed UTF-8 throughout.
[[nodiscard]] bool utf8_valid(std::string_view s) noexcept;

// s as UTF-8: unchanged when it is well-formed UTF-8, otherwise every byte
// read as Windows-1252, the code page of the older front ends (the five
// bytes that code page leaves open become the C1 characters of the same
// number).
[[nodiscard]] std::string utf8_from_text(std::string_view s);

}  // namespace staffomat
