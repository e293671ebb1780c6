/*
 * Checks how a setting gets from the encrypted configuration file to its final text.
 * read_config_value takes the file in pairs of lines, stops at the first entry that matches and
 * decrypts its value with the key from config_key. config_setting then applies the length limits
 * of each setting as a separate step. The fixture writes a file and reads it back; the later tests
 * call the limits, the key choice and the encryption directly. Most failures end in an empty text,
 * so an empty result does not tell its cause.
 */
#include "frame/config_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/blowfish_format.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

using test::ScopedEnv;
using test::TempDir;

// This uses the default key, which fits the lookups only while STAFFOMAT_CONFIG_KEY is unset, as
// the fixture arranges. A test with another key has to call encrypt_config_value itself.
std::string enc(const std::string& plain) {
    return encrypt_config_value(plain, config_default_key);
}

// One entry: a first line with the section, a second line with number, name
// and the encrypted value.
std::string entry(const std::string& section, const std::string& number, const std::string& name,
                  const std::string& plain) {
    return "STAFFOMAT;" + section + ";\n" + number + ";" + name + ";" + enc(plain) + "\n";
}

// Holds one temporary configuration file per test and the lookups on it. The section comes before
// the name in lookup(), and both are strings, so swapped arguments would compile and match by the
// wrong field.
class ConfigFile : public ::testing::Test {
  protected:
    std::string lookup(const std::string& content, const std::string& section,
                       const std::string& name, int number) {
        test::write_file(path_, content);
        return read_config_value(section, name, number, path_.c_str());
    }
    // The lookup of the planner's start-up: empty section, number 0.
    std::string setting(const std::string& content, const std::string& name) {
        return lookup(content, "", name, 0);
    }

    // Takes the key variable out of the environment, so that a value set on the developer's
    // machine cannot change how the test files are decrypted.
    ScopedEnv no_key_{"STAFFOMAT_CONFIG_KEY", std::nullopt};
    TempDir dir_;
    // Built from dir_, which must stay declared above it because members are initialised in the
    // order of their declaration.
    std::string path_ = (dir_ / "plan.cfg").string();
};

// The entry has section DB and number 1, the lookup asks for an empty section and number 0. So
// neither of them matches and the name alone decides.
TEST_F(ConfigFile, OneNamedEntryAnswersOnlyItsName) {
    const std::string file = entry("DB", "1", "NET8", "sqlite3://db=/x.db");
    EXPECT_EQ(setting(file, "NET8"), "sqlite3://db=/x.db");
    EXPECT_EQ(setting(file, "SCHEMA"), "");
    EXPECT_EQ(setting(file, "LOGIN"), "");
    EXPECT_EQ(setting(file, "PASS"), "");
}

// Each lookup has to pass over the entries in front of its own, three of them for PASS. SCHEMA
// comes back whole here, because its last character is dropped in config_setting and not while
// reading.
TEST_F(ConfigFile, FourEntriesAnswerTheirOwnNames) {
    const std::string file = entry("DB", "1", "NET8", "connect") +
                             entry("DB", "2", "SCHEMA", "PLANX") +
                             entry("DB", "3", "LOGIN", "scott") + entry("DB", "4", "PASS", "tiger");
    EXPECT_EQ(setting(file, "NET8"), "connect");
    EXPECT_EQ(setting(file, "SCHEMA"), "PLANX");
    EXPECT_EQ(setting(file, "LOGIN"), "scott");
    EXPECT_EQ(setting(file, "PASS"), "tiger");
}

// An entry answers if its section, its name or its number equals what was asked; one of the three
// is enough, and the first such entry wins. As the start-up asks with an empty section and number
// 0, an entry numbered 0 or without a section would answer every setting and hide the ones behind
// it.
TEST_F(ConfigFile, MatchRuleAndFieldSplitting) {
    const std::string net8 = entry("DB", "1", "NET8", "net8 value");
    const std::string pass = entry("DB", "4", "PASS", "pass value");
    // Z, NONE and 99 fit no entry here. They switch off the other criteria, so that a case tests a
    // single one of section, name and number.
    struct Case {
        std::string name;
        std::string content;
        std::string section;
        std::string key;
        int number;
        std::string expected;
    } cases[] = {
        {"number 0 first answers every name", entry("DB", "0", "OTHER", "zero") + net8, "", "NET8",
         0, "zero"},
        {"non-numeric number counts as 0", entry("DB", "x1", "OTHER", "zero") + net8, "", "NET8", 0,
         "zero"},
        {"leading digits of the number", entry("DB", "12abc", "OTHER", "twelve") + net8, "Z",
         "NONE", 12, "twelve"},
        {"match by section alone", net8 + pass, "DB", "NONE", 99, "net8 value"},
        {"first line without two ';' has an empty section",
         "STAFFOMAT\n1;OTHER;" + enc("empty section") + "\n" + net8, "", "NET8", 0,
         "empty section"},
        {"first line with one ';' has an empty section",
         "STAFFOMAT;DB\n1;OTHER;" + enc("empty section") + "\n" + net8, "", "NET8", 0,
         "empty section"},
        {"adjacent ';' never make an empty section",
         "STAFFOMAT;;DB\n1;OTHER;" + enc("adjacent") + "\n" + net8, "", "NET8", 0, "net8 value"},
        {"adjacent ';' give the rest of the line as section",
         "STAFFOMAT;;DB;x\n1;OTHER;" + enc("adjacent") + "\n" + net8, ";DB;x", "NONE", 99,
         "adjacent"},
        {"adjacent ';' never make an empty name", "S;DB;\n1;;" + enc("no name") + "\n" + pass, "Z",
         "", 99, ""},
        {"later entries are not read", net8 + entry("DB", "5", "NET8", "second"), "", "NET8", 0,
         "net8 value"},
        {"names compare case included", net8, "", "net8", 0, ""},
        {"a ';' inside the value belongs to it",
         "S;DB;\n1;NET8;" + enc("value") + ";" + enc("value") + "\n", "", "NET8", 0, ""},
        {"lines ending in CR LF", "S;DB;\r\n1;NET8;" + enc("crlf") + "\r\n", "", "NET8", 0, "crlf"},
        {"unpaired last line is ignored", net8 + "S;DB;\n", "", "PASS", 0, ""},
        {"last line without line break gives an empty value", "S;DB;\n1;NET8;" + enc("unended"), "",
         "NET8", 0, ""},
        {"empty file", "", "", "NET8", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result has two origins in this table: no entry matched, as with "net8", or an
        // entry matched but its value could not be decrypted, as with the ';' inside the value.
        EXPECT_EQ(lookup(c.content, c.section, c.key, c.number), c.expected);
    }
}

// The lines are 305 and 458 characters long. The rest of a cut line has to be skipped: if it
// counted as a line of its own, first and second lines would change places and the entry behind
// them would be read wrongly.
TEST_F(ConfigFile, OverlongLinesAreCutWithoutLosingThePairing) {
    const std::string long_first = "S;DB;" + std::string(300, 'x') + "\n";
    const std::string long_second = "1;OTHER;" + std::string(450, 'A') + "\n";
    const std::string file = long_first + long_second + entry("DB", "1", "NET8", "after");
    EXPECT_EQ(setting(file, "NET8"), "after");
}

TEST_F(ConfigFile, ValueFieldHoldsTwelveBlocks) {
    // 96 characters are exactly 12 blocks of 8 bytes, each written as 16 digits, so the value fits
    // without padding.
    const std::string fits(96, 'v');      // 192 hex digits
    // One character more needs a 13th block. The cut at 200 digits leaves twelve and a half
    // blocks, which is malformed, so the result is empty and not the first 96 characters.
    const std::string too_long(97, 'v');  // 208 hex digits, cut at 200
    EXPECT_EQ(setting(entry("DB", "1", "NET8", fits), "NET8"), fits);
    EXPECT_EQ(setting(entry("DB", "1", "NET8", too_long), "NET8"), "");
}

// A lookup that finds nothing to read must return normally with an empty text, also for a null
// path.
TEST_F(ConfigFile, MissingFileOrPathGivesEmptyValue) {
    EXPECT_EQ(read_config_value("", "NET8", 0, (dir_ / "missing.cfg").string().c_str()), "");
    EXPECT_EQ(read_config_value("", "NET8", 0, nullptr), "");
    EXPECT_EQ(read_config_value("", "NET8", 0, dir_.str().c_str()), "");
}

// Only a regular file is read: a FIFO without a writer, a directory or a
// device is refused at once instead of holding up the start for ever.
TEST_F(ConfigFile, OnlyARegularFileIsRead) {
    const std::string fifo = (dir_ / "fifo.cfg").string();
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a reader that
    // opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::write_file(path_, entry("DB", "1", "NET8", "plan"));
    struct Case {
        const char* name;
        std::string path;
        ConfigFileKind expected;
    } cases[] = {
        {"regular file", path_, ConfigFileKind::ok},
        {"FIFO", fifo, ConfigFileKind::not_regular},
        {"directory", dir_.str(), ConfigFileKind::not_regular},
        {"device", "/dev/null", ConfigFileKind::not_regular},
        {"missing", (dir_ / "missing.cfg").string(), ConfigFileKind::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // check_config_file gives the reason that the empty value of read_config_value cannot: a
        // missing file is unreadable, while something that exists but is no plain file is
        // not_regular.
        EXPECT_EQ(check_config_file(c.path.c_str()), c.expected);
        EXPECT_EQ(read_config_value("", "NET8", 0, c.path.c_str()),
                  c.expected == ConfigFileKind::ok ? "plan" : "");
    }
}

TEST_F(ConfigFile, ReadingStopsAtTheFileLimit) {
    // An endless file ends the lookup instead of holding up the start.
    EXPECT_EQ(read_config_value("", "NET8", 0, "/dev/zero"), "");
    // Entries behind the limit are not reached; those before it are.
    const std::string filler = "S;X;\n9;FILL;" + std::string(config_file_limit, 'A') + "\n";
    // The filler's section X, name FILL and number 9 match nothing asked for here. Its value alone
    // is as long as the limit, so an entry written after it starts behind the limit.
    EXPECT_EQ(setting(entry("DB", "1", "NET8", "before") + filler, "NET8"), "before");
    EXPECT_EQ(setting(filler + entry("DB", "1", "NET8", "after"), "NET8"), "");
}

TEST_F(ConfigFile, ValuesAreDecryptedWithTheKeySetting) {
    const std::string file = "S;DB;\n1;NET8;" + encrypt_config_value("other key", "SESAM") + "\n";
    // A wrong key is not reported as an error. Decryption just yields other bytes, so the test can
    // only demand that the text differs.
    EXPECT_NE(setting(file, "NET8"), "other key");
    // The same file now gives its value, which shows that the key is looked up again for each
    // reading and not kept from the first one.
    ScopedEnv key("STAFFOMAT_CONFIG_KEY", "SESAM");
    EXPECT_EQ(setting(file, "NET8"), "other key");
}

// A text of n times the character c (of any number of bytes).
std::string times(std::size_t n, const std::string& c) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += c;
    return out;
}

// Lengths are characters: a setting of umlauts has twice as many bytes.
TEST(ConfigSetting, LimitsCountCharacters) {
    // LOGIN and PASS take 199 characters, and a NET8 of 200 is refused. SCHEMA takes up to 21 and
    // then drops the last one, so the stored text must carry one extra character: "PLANÜ" gives
    // "PLAN", and a single character gives nothing. Too long a value becomes empty and is not
    // shortened to fit.
    struct Case {
        const char* name;
        std::string setting;
        std::string value;
        std::string expected;
    } cases[] = {
        {"login of 199 umlauts taken whole", "LOGIN", times(199, "ü"), times(199, "ü")},
        {"connect string of 200 umlauts refused", "NET8", times(200, "ü"), ""},
        {"password of 199 ASCII characters", "PASS", std::string(199, 'p'), std::string(199, 'p')},
        {"empty password", "PASS", "", ""},
        {"schema loses its last character, not a byte", "SCHEMA", "PLANÜ", "PLAN"},
        {"schema of 21 characters keeps 20", "SCHEMA", std::string(20, 'S') + "€",
         std::string(20, 'S')},
        {"schema of 21 umlauts keeps 20", "SCHEMA", times(21, "ü"), times(20, "ü")},
        {"schema of 22 characters refused", "SCHEMA", times(22, "ü"), ""},
        {"schema of one character gives an empty schema", "SCHEMA", "ü", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(config_setting(c.setting, c.value), c.expected);
    }
}

// A variable that is set but empty counts as unset. Were the empty text taken as the key, no value
// could be decrypted, since an empty key gives an empty result. The inner blocks end each override
// before the next one begins.
TEST(ConfigKey, DefaultUnlessSetAndNotEmpty) {
    {
        ScopedEnv key("STAFFOMAT_CONFIG_KEY", std::nullopt);
        EXPECT_EQ(config_key(), "KORVALD");
    }
    {
        ScopedEnv key("STAFFOMAT_CONFIG_KEY", "");
        EXPECT_EQ(config_key(), "KORVALD");
    }
    ScopedEnv key("STAFFOMAT_CONFIG_KEY", "geheim");
    EXPECT_EQ(config_key(), "geheim");
}

// The stored length shows only the number of blocks: 8 characters take 16 digits without an extra
// padding block, 9 take 32. Decryption returns the text without its padding. A 100-byte key is
// accepted, although Blowfish mixes the key into eighteen 32-bit words and so can use at most 72
// bytes of it.
TEST(DecryptConfigValue, RoundTripsWithPaddingToWholeBlocks) {
    struct Case {
        const char* name;
        std::string plain;
        std::string key;
        std::size_t hex_digits;
    } cases[] = {
        {"empty", "", "KORVALD", 0},
        {"one character", "x", "KORVALD", 16},
        {"exactly one block", "12345678", "KORVALD", 16},
        {"one past a block", "123456789", "KORVALD", 32},
        {"two blocks", "sixteen chars...", "KORVALD", 32},
        {"one-byte key", "password", "k", 16},
        {"56-byte key", "password", std::string(56, 'K'), 16},
        {"key longer than the schedule uses", "password", std::string(100, 'K'), 16},
        {"high bytes", "\xC3\xA4\xC3\xB6\xC3\xBC", "KORVALD", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string hex = encrypt_config_value(c.plain, c.key);
        EXPECT_EQ(hex.size(), c.hex_digits);
        EXPECT_EQ(decrypt_config_value(hex, c.key), c.plain);
    }
}

// The length 7 is needed because the constructor without it would stop at the zero byte and never
// store "def". A value that contains a zero byte therefore does not survive the round trip.
TEST(DecryptConfigValue, PlaintextEndsAtFirstZeroByte) {
    const std::string stored = encrypt_config_value(std::string("abc\0def", 7), "KORVALD");
    EXPECT_EQ(decrypt_config_value(stored, "KORVALD"), "abc");
}

TEST(DecryptConfigValue, ReadsTheHalvesLittleEndian) {
    // FEDCBA9876543210 / 0123456789ABCDEF -> 0ACEAB0FC6A0A28D in the published
    // order; with the halves read little-endian both blocks are byte-reversed.
    const std::string key = "\xFE\xDC\xBA\x98\x76\x54\x32\x10";
    EXPECT_EQ(decrypt_config_value("0FABCE0A8DA2A0C6", key), "\x67\x45\x23\x01\xEF\xCD\xAB\x89");
    EXPECT_NE(decrypt_config_value("0ACEAB0FC6A0A28D", key), "\x01\x23\x45\x67\x89\xAB\xCD\xEF");
}

TEST(DecryptConfigValue, BigEndianCiphertextDoesNotDecrypt) {
    std::string block = "PASSWORD";
    // The eight letters are exactly one block, so they can be enciphered directly without padding.
    // The call replaces the text in block by its cipher.
    ASSERT_TRUE(blowfish_blocks("KORVALD", HalfOrder::big_endian, Direction::encrypt, block));
    const std::string big_endian_hex = hex_from_bytes(block);
    // This comparison covers the encrypting side and the next one the decrypting side. If both
    // used the wrong order, a round trip alone would not notice.
    EXPECT_NE(big_endian_hex, encrypt_config_value("PASSWORD", "KORVALD"));
    EXPECT_NE(decrypt_config_value(big_endian_hex, "KORVALD"), "PASSWORD");
}

// Decryption is all or nothing: with a cut second block, the sound first block is not returned
// either. The good value has 16 digits, so replacing the last one by "G" keeps the length right
// and leaves the digit as the only fault.
TEST(DecryptConfigValue, MalformedValuesGiveEmptyText) {
    const std::string good = encrypt_config_value("password", "KORVALD");
    std::string lower = good;
    // tolower is defined only for values of unsigned char and EOF, hence the cast before the call.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // If the cipher happened to contain no letters, lower would equal good and the lower-case case
    // below would test nothing.
    ASSERT_NE(lower, good);
    struct Case {
        const char* name;
        std::string hex;
        std::string key;
    } cases[] = {
        {"empty value", "", "KORVALD"},
        {"odd length", good.substr(0, 15), "KORVALD"},
        {"cut second block", good + good.substr(0, 8), "KORVALD"},
        {"lower-case digits", lower, "KORVALD"},
        {"not a hex digit", good.substr(0, 15) + "G", "KORVALD"},
        {"trailing blank", good + " ", "KORVALD"},
        {"empty key", good, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decrypt_config_value(c.hex, c.key), "");
    }
}

// The two keys differ only in their last letter. That must be enough to change the text, which
// comes back without any sign that the key was wrong.
TEST(DecryptConfigValue, WrongKeyGivesSomethingElse) {
    const std::string stored = encrypt_config_value("password", "KORVALD");
    EXPECT_NE(decrypt_config_value(stored, "KORVALE"), "password");
}

}  // namespace
}  // namespace staffomat
