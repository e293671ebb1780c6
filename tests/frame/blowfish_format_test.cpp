/*
 * Checks block encryption against fixed vectors and the hex format that carries its input and
 * output. The vectors are hex text: bytes() decodes them, blowfish_blocks transforms the data in
 * place, and hex_from_bytes turns the result back into text for comparison. The order of the
 * halves and the direction are arguments, so one helper serves encryption and decryption in both
 * byte orders. The hex tests pin the strict form that the decoding step relies on.
 */
#include "frame/blowfish_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace staffomat {
namespace {

// Malformed hex becomes an empty string instead of a failure here. A mistyped key still shows up,
// because blowfish_blocks refuses an empty key.
std::string bytes(const std::string& hex) {
    const auto decoded = blocks_from_hex(hex);
    return decoded ? *decoded : std::string();
}

// The check on blowfish_blocks is an EXPECT because the ASSERT macros need a function that returns
// void. A refusal is therefore recorded and the unchanged data is still returned as hex.
std::string run(const std::string& key_hex, HalfOrder order, Direction direction,
                const std::string& block_hex) {
    std::string data = bytes(block_hex);
    EXPECT_TRUE(blowfish_blocks(bytes(key_hex), order, direction, data));
    return hex_from_bytes(data);
}

// The digits must be upper case and fill whole blocks: blocks_from_hex takes nothing else, and the
// results are compared as text with the upper-case output of hex_from_bytes.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published Blowfish test vectors (Eric Young's set, halves read big-endian).
constexpr Vector ecb_vectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST(Blowfish, PublishedVectorsWithBigEndianHalves) {
    for (const auto& v : ecb_vectors) {
        SCOPED_TRACE(std::string(v.key) + " / " + v.plain);
        EXPECT_EQ(run(v.key, HalfOrder::big_endian, Direction::encrypt, v.plain), v.cipher);
        EXPECT_EQ(run(v.key, HalfOrder::big_endian, Direction::decrypt, v.cipher), v.plain);
    }
}

// The variable-key vectors: prefixes of one 24-byte key, 1 to 24 bytes long,
// which covers the cycling through short keys such as the 7-byte default.
TEST(Blowfish, PublishedVariableKeyVectors) {
    // The 48 digits are 24 bytes, three whole blocks, so bytes() can decode the key before it is
    // cut.
    const std::string key = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
    const char* ciphers[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
        "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
        "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
        "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    const std::string plain = bytes("FEDCBA9876543210");
    for (std::size_t length = 1; length <= 24; ++length) {
        SCOPED_TRACE("key bytes: " + std::to_string(length));
        // blocks_from_hex only takes whole blocks; the key is cut from the bytes.
        const std::string key_bytes = bytes(key).substr(0, length);
        // A fresh copy for each key length, since blowfish_blocks overwrites its argument. Without
        // it the second round would encipher the first round's result.
        std::string data = plain;
        ASSERT_TRUE(blowfish_blocks(key_bytes, HalfOrder::big_endian, Direction::encrypt, data));
        // The list starts with the 1-byte key, so the 8-byte key F0E1D2C3B4A59687 belongs to
        // ciphers[7], E87A244E2CC85E82.
        EXPECT_EQ(hex_from_bytes(data), ciphers[length - 1]);
    }
}

TEST(Blowfish, LittleEndianHalvesAreTheBigEndianResultWithEachHalfReversed) {
    // From the vector FEDCBA9876543210 / 0123456789ABCDEF -> 0ACEAB0FC6A0A28D:
    // read little-endian, the same halves are the byte-reversed blocks.
    EXPECT_EQ(
        run("FEDCBA9876543210", HalfOrder::little_endian, Direction::encrypt, "67452301EFCDAB89"),
        "0FABCE0A8DA2A0C6");
    // The key stays as it is in the vector; only the data halves are turned round, 0ACEAB0F into
    // 0FABCE0A and C6A0A28D into 8DA2A0C6.
    EXPECT_EQ(
        run("FEDCBA9876543210", HalfOrder::little_endian, Direction::decrypt, "0FABCE0A8DA2A0C6"),
        "67452301EFCDAB89");
}

// Two equal blocks must give the same cipher block twice. If blocks were chained, the second would
// differ from the first.
TEST(Blowfish, EachBlockIsEncipheredOnItsOwn) {
    std::string two = bytes("0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(
        blowfish_blocks(bytes("FEDCBA9876543210"), HalfOrder::big_endian, Direction::encrypt, two));
    EXPECT_EQ(hex_from_bytes(two), "0ACEAB0FC6A0A28D0ACEAB0FC6A0A28D");
}

// A refusal must leave the data as it was. The second call has a usable key, so its 9 bytes, one
// more than a block, are the sole reason for the refusal.
TEST(Blowfish, RefusesEmptyKeyAndCutBlocks) {
    std::string block(8, 'x');
    EXPECT_FALSE(blowfish_blocks("", HalfOrder::little_endian, Direction::decrypt, block));
    EXPECT_EQ(block, std::string(8, 'x'));
    std::string cut(9, 'x');
    EXPECT_FALSE(blowfish_blocks("KEY", HalfOrder::little_endian, Direction::decrypt, cut));
    EXPECT_EQ(cut, std::string(9, 'x'));
}

// Empty text is valid and stands for zero blocks. The cases with a blank or a line break are 16
// characters long, so the length check alone would let them through.
TEST(HexFormat, TakesOnlyWholeBlocksOfUpperCaseDigits) {
    struct Case {
        const char* name;
        std::string hex;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"one block", "0123456789ABCDEF", true},
        {"two blocks", "0123456789ABCDEF0123456789ABCDEF", true},
        {"odd length", "0123456789ABCDE", false},
        {"cut second block", "0123456789ABCDEF01234567", false},
        {"lower case", "0123456789abcdef", false},
        {"not a digit", "0123456789ABCDEG", false},
        {"blank", "0123456789ABCDE ", false},
        {"line break", "0123456789ABCDE\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_from_hex(c.hex).has_value(), c.valid);
    }
}

TEST(HexFormat, WritesEveryByteAsTwoUpperCaseDigits) {
    std::string all;
    // All 256 byte values make 32 whole blocks, so the text can be decoded again below. Where char
    // is signed, values from 128 up are negative and must still give two digits.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string hex = hex_from_bytes(all);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(hex.size() - 4), "FEFF");
    EXPECT_EQ(blocks_from_hex(hex), all);
}

}  // namespace
}  // namespace staffomat
