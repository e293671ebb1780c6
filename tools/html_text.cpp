/*
 * Makes arbitrary bytes fit for HTML text and for plain ASCII tokens. append_escaped walks the
 * input one UTF-8 sequence at a time, using utf8_length to find its extent, and either replaces,
 * escapes or copies it; html_escape wraps this for a new string. safe_token works on single bytes
 * and does not depend on the encoding.
 */
#include "html_text.hpp"

#include <cstdint>

namespace staffomat::tools {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at the start of text, 0 when invalid.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The first byte is read without a check, so text must not be empty; the loop in
    // append_escaped ensures that.
    const unsigned char b = byte(0);
    std::size_t n = 0;
    uint32_t min = 0;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, min = 0x10000;
    else
        return 0;
    if (text.size() < n) return 0;
    // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // E2 82 AC gives 2, then 0x82, then 0x20AC.
    uint32_t cp = b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates and values above
    // U+10FFFF are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

const char* entity(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        default:
            return nullptr;
    }
}

bool control(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = utf8_length(text.substr(i));
        if (n == 0 || (n == 1 && control(static_cast<unsigned char>(text[i])))) {
            out += replacement;
            // After an invalid sequence only one byte is skipped, so E2 82 41 gives two
            // replacements and then a normal 'A'.
            i += n == 0 ? 1 : n;
        } else if (const char* e = n == 1 ? entity(text[i]) : nullptr) {
            out += e;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string safe_token(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += ch;
        } else {
            // '_' is itself encoded, as "_5F", so different texts cannot give the same token; "a
            // b" becomes "a_20b".
            out += '_';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace staffomat::tools
