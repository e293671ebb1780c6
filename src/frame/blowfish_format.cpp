/*
 * Encrypts and decrypts whole Blowfish blocks in place and converts between bytes and hex text.
 * blowfish_blocks() sets up one key schedule, passes each block on its own through run_block(),
 * which adapts the byte order around Nettle's call, and then wipes the schedule. For stored
 * values, blocks_from_hex() comes before decryption and hex_from_bytes() after encryption.
 */
#include "frame/blowfish_format.hpp"

#include <nettle/blowfish.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace staffomat {

namespace {

// Nettle reads each half big-endian; reversing the bytes of each half turns
// the stored little-endian layout into Nettle's and back.
void swap_halves(uint8_t* block) {
    // Bytes 1 2 3 4 5 6 7 8 become 4 3 2 1 8 7 6 5; a second call restores them.
    std::swap(block[0], block[3]);
    std::swap(block[1], block[2]);
    std::swap(block[4], block[7]);
    std::swap(block[5], block[6]);
}

void run_block(const blowfish_ctx& context, HalfOrder order, Direction direction, uint8_t* block) {
    if (order == HalfOrder::little_endian) swap_halves(block);
    if (direction == Direction::encrypt) {
        nettle_blowfish_encrypt(&context, blowfish_block_size, block, block);
    } else {
        nettle_blowfish_decrypt(&context, blowfish_block_size, block, block);
    }
    if (order == HalfOrder::little_endian) swap_halves(block);
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool blowfish_blocks(std::string_view key, HalfOrder order, Direction direction,
                     std::string& data) {
    // Empty data passes this test when there is a key: the loop then does nothing and the result
    // is true.
    if (key.empty() || data.size() % blowfish_block_size != 0) return false;
    blowfish_ctx context;
    // The return value only flags a weak key (repeated S-box entries); the
    // schedule is complete either way and the stored values depend on it.
    nettle_blowfish_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    for (std::size_t at = 0; at < data.size(); at += blowfish_block_size) {
        run_block(context, order, direction, bytes + at);
    }
    clear_secret(&context, sizeof context);
    return true;
}

std::optional<std::string> blocks_from_hex(std::string_view hex) {
    if (hex.size() % (2 * blowfish_block_size) != 0) return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hex_digit_value(hex[2 * i]);
        const int low = hex_digit_value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "4F" gives 4 * 16 + 15 = 79. Empty text gives an empty string, not nullopt.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string hex_from_bytes(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up could be negative and index outside digits.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

void clear_secret(void* data, std::size_t size) {
    if (data != nullptr && size > 0) ::explicit_bzero(data, size);
}

void clear_secret(std::string& text) {
    // Must come before clear(), which sets the size to 0 and would leave nothing to overwrite.
    clear_secret(text.data(), text.size());
    text.clear();
}

}  // namespace staffomat
