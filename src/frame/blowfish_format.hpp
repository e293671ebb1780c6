#pragma once
// The cipher format of configuration values: Blowfish over 8-byte blocks,
// written as upper-case hexadecimal text.
//
// The stored values read the two 32-bit halves of a block little-endian,
// unlike the published Blowfish (and its test vectors), which read them
// big-endian. Both orders are offered so that the cipher itself can be checked
// against the published vectors.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace staffomat {

enum class HalfOrder { little_endian, big_endian };
enum class Direction { encrypt, decrypt };

constexpr std::size_t blowfish_block_size = 8;

// Runs Blowfish (ECB) over data in place. False, with data untouched, when the
// key is empty or data is not a whole number of blocks. The key schedule is
// cleared before returning.
bool blowfish_blocks(std::string_view key, HalfOrder order, Direction direction, std::string& data);

// Bytes from hex text of whole blocks: 16 upper-case digits ('0'-'9', 'A'-'F')
// per block. Anything else (odd or cut lengths, lower case, other characters)
// gives nullopt.
std::optional<std::string> blocks_from_hex(std::string_view hex);

// Two upper-case hex digits per byte, high digit first.
std::string hex_from_bytes(std::string_view bytes);

// Overwrites memory in a way the compiler may not drop as a dead store.
void clear_secret(void* data, std::size_t size);
void clear_secret(std::string& text);

}  // namespace staffomat
