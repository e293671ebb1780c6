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

bool utf8_valid(std::string_view s) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t size = sequence_size(p + pos, s.size() - pos);
        if (size == 1 && p[pos] >= 0x80) return false;
        pos += size;
    }
    return true;
}

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string utf8_from_text(std::string_view s) {
    if (utf8_valid(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() * 2);
    for (const char ch : s) {
        const auto byte = static_cast<unsigned char>(ch);
        append_utf8(out, byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : byte);
    }
    return out;
}

}  // namespace staffomat
