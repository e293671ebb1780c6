#include "frame/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace staffomat {

namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// Whether the eight bytes at p are all ASCII.
bool eight_ascii(const unsigned char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return (word & high_bits) == 0;
}

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Bytes of the well-formed sequence at p (at most `left` bytes readable), as
// Unicode's table of well-formed byte sequences has them: no overlong forms,
// no surrogates, nothing above U+10FFFF. Any other byte is one character.
std::size_t sequence_size(const unsigned char* p, std::size_t left) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    std::size_t size = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    if (left < size || p[1] < low || p[1] > high) return 1;
    for (std::size_t i = 2; i < size; ++i) {
        if (!continuation(p[i])) return 1;
    }
    return size;
}

// Walks at most `chars` characters of s; returns the bytes they take and
// leaves in `chars` how many were not walked.
std::size_t walk(std::string_view s, std::size_t& chars) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t size = s.size();
    std::size_t pos = 0;
    while (chars > 0 && pos < size) {
        if (chars >= 8 && size - pos >= 8 && eight_ascii(p + pos)) {
            pos += 8;
            chars -= 8;
            continue;
        }
        pos += sequence_size(p + pos, size - pos);
        --chars;
    }
    return pos;
}

}  // namespace

namespace detail {

std::string_view utf8_prefix_scan(std::string_view s, std::size_t chars) noexcept {
    return s.substr(0, walk(s, chars));
}

}  // namespace detail

std::size_t utf8_length(std::string_view s) noexcept {
    std::size_t left = s.size();  // a text has no more characters than bytes
    walk(s, left);
    return s.size() - left;
}

}  // namespace staffomat
