/*
 * Drives the config command in-process on a file in a temporary folder and reads the result back
 * with the lookup function for configuration values. The fixture's write helper builds a full call
 * and passes it to run, which swaps standard input and captures both output streams around the
 * command. Encryption depends on STAFFOMAT_CONFIG_KEY, which the fixture removes for each test;
 * cases with a key of their own set it in an inner scope, and writing and reading must happen
 * under the same one.
 */
#include "config_cmd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../frame/scoped_env.hpp"
#include "frame/config_file.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

using test::ScopedEnv;
using test::TempDir;

// A text of n times the character c (of any number of bytes).
std::string times(std::size_t n, std::string_view c) {
    // The size in bytes is n times the bytes of c: 48 times a two-byte umlaut gives 96 bytes.
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += c;
    return out;
}

// What one call left: its return code and the two captured streams, kept apart so that tests can
// demand that one of them is empty.
struct Outcome {
    int rc = -1;
    std::string out;
    std::string err;
};

// Runs "staffomat-admin config ARGS..." in-process with standard input read
// from a file holding input.
class ConfigCommand : public ::testing::Test {
  protected:
    Outcome run(std::vector<std::string> args, const std::string& input = "") {
        test::write_file((dir_ / "stdin").string(), input);
        const int in = ::open((dir_ / "stdin").string().c_str(), O_RDONLY);
        // The duplicate keeps the real standard input open while the file stands in for it; the
        // dup2 at the end puts it back for the next call.
        const int saved = ::dup(STDIN_FILENO);
        ::dup2(in, STDIN_FILENO);
        ::close(in);
        // The command expects its own name as the first argument, like a program does. This insert
        // must precede the loop below, because argv points into the strings of args and a later
        // insert would leave those pointers dangling.
        args.insert(args.begin(), "config");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // The closing null follows the convention for argv and is not counted in the size passed
        // on.
        argv.push_back(nullptr);
        Outcome outcome;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        outcome.rc = tools::cmd_config(static_cast<int>(args.size()), argv.data());
        // Text still held in the stdio buffers has to reach the captured streams before the
        // capture ends.
        std::fflush(stdout);
        std::fflush(stderr);
        outcome.out = ::testing::internal::GetCapturedStdout();
        outcome.err = ::testing::internal::GetCapturedStderr();
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        return outcome;
    }

    // Writes path_ with all required options; extra goes behind them, and the password is sent as
    // a line of standard input.
    Outcome write(const std::string& net8, const std::string& schema, const std::string& login,
                  const std::string& password, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"write",    path_,  "--net8",  net8,
                                         "--schema", schema, "--login", login};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args, password + "\n");
    }

    // Decrypts with the key that is in the environment at the time of the call, not the one the
    // file was written with.
    std::string setting(const char* name) const {
        return read_config_value("", name, 0, path_.c_str());
    }

    TempDir dir_;
    // A key set in the environment of the test run would otherwise change what the tests write and
    // read.
    ScopedEnv no_key_{"STAFFOMAT_CONFIG_KEY", std::nullopt};
    // Built from dir_, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    std::string path_ = (dir_ / "plan.cfg").string();
};

TEST_F(ConfigCommand, WrittenFileRoundTripsThroughThePlannersLookup) {
    // The lengths sit on both sides of a block of 8 bytes. Since the schema is stored with one
    // character more, SCHEMA7 fills one block and SCHEMA78 already needs a second. The password
    // with semicolons shows that the separator of the file's fields may occur in a value.
    struct Case {
        const char* name;
        std::string net8, schema, login, password;
        std::optional<std::string> key;
    } cases[] = {
        {"values of 8 characters", "abcdefgh", "SCHEMA7", "scott123", "tiger123", {}},
        {"values of 9 characters", "abcdefghi", "SCHEMA78", "scott1234", "tiger1234", {}},
        {"own key", "postgresql://host=db port=5432 dbname=plan", "PLAN", "planer", "pw; with ;",
         "Geheimer Schluessel"},
        {"longest values",
         std::string(96, 'n'),
         std::string(20, 'S'),
         std::string(96, 'l'),
         std::string(96, 'p'),
         {}},
        // The field limit is bytes: 96 bytes are 48 two-byte characters.
        {"longest values in umlauts", times(48, "ä"), "S", times(48, "ü"), times(48, "ö"), {}},
        {"empty login and password", "sqlite3://db=/tmp/plan.db", "main", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in force for the writing and the reading below; a case without a key removes the
        // variable.
        ScopedEnv key("STAFFOMAT_CONFIG_KEY", c.key);
        ASSERT_EQ(write(c.net8, c.schema, c.login, c.password).rc, 0);
        EXPECT_EQ(setting("NET8"), c.net8);
        // The planner drops the last character of the stored schema.
        const std::string schema = setting("SCHEMA");
        // Asserted before the text is compared, so that exactly one extra character is accepted
        // behind the schema, whatever it is.
        ASSERT_EQ(schema.size(), c.schema.size() + 1);
        EXPECT_EQ(schema.substr(0, c.schema.size()), c.schema);
        EXPECT_EQ(setting("LOGIN"), c.login);
        EXPECT_EQ(setting("PASS"), c.password);
    }
}

TEST_F(ConfigCommand, ValuesAreStoredInWholeBlocks) {
    // Two hex digits stand for one byte: 8 bytes fill one block and give 16 digits, while a ninth
    // byte opens a second block and gives 32. A value that fits exactly gets no additional block.
    struct Case {
        const char* name;
        std::string net8;
        std::size_t hex_digits;
    } cases[] = {{"8 characters, one block", "abcdefgh", 16},
                 {"9 characters, two blocks", "abcdefghi", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(write(c.net8, "PLAN", "l", "p").rc, 0);
        const std::string content = test::read_file(path_);
        // The leading line feed ties the match to the start of a line; the digits then run up to
        // the next line feed.
        const std::string prefix = "\n1;NET8;";
        const std::size_t at = content.find(prefix);
        ASSERT_NE(at, std::string::npos);
        const std::size_t from = at + prefix.size();
        EXPECT_EQ(content.find('\n', from) - from, c.hex_digits);
    }
}

TEST_F(ConfigCommand, OwnKeyIsNeededToReadTheFile) {
    {
        ScopedEnv key("STAFFOMAT_CONFIG_KEY", "sesam");
        ASSERT_EQ(write("connect", "PLAN", "login", "pw", {"--key-from-env"}).rc, 0);
        EXPECT_EQ(setting("NET8"), "connect");
    }
    // The key is gone again at the end of the block, so the same file must no longer yield the
    // value.
    EXPECT_NE(setting("NET8"), "connect");
}

TEST_F(ConfigCommand, FileIsReplacedAndPrivate) {
    // Starts from a readable file with other content, to show that neither its text nor its wider
    // permissions survive the write.
    test::write_file(path_, "old content\n");
    ::chmod(path_.c_str(), 0644);
    ASSERT_EQ(write("connect", "PLAN", "login", "pw").rc, 0);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode, leaving read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(test::read_file(path_).find("old content"), std::string::npos);
}

TEST_F(ConfigCommand, PasswordIsTheFirstLineOfInput) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"line feed", "first\nsecond\n", "first"},
        {"carriage return and line feed", "first\r\nsecond\r\n", "first"},
        {"no line break", "only", "only"},
        {"no input", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses run directly, because the write helper would add a line feed and hide the cases
        // without one. An empty input is accepted and stored as an empty password.
        const Outcome o =
            run({"write", path_, "--net8", "n", "--schema", "S", "--login", "l"}, c.input);
        ASSERT_EQ(o.rc, 0) << o.err;
        EXPECT_EQ(setting("PASS"), c.expected);
    }
}

TEST_F(ConfigCommand, ShowPrintsTheSettingsAsThePlannerTakesThem) {
    ASSERT_EQ(write("sqlite3://db=/tmp/plan.db", "PLAN", "scott", "s3cret-pw").rc, 0);
    const Outcome o = run({"show", path_});
    EXPECT_EQ(o.rc, 0);
    // The whole output is compared, which also proves that the schema appears without its extra
    // character. The password has nine characters and the mask eight, so the mask does not give
    // the length away.
    EXPECT_EQ(o.out,
              "NET8:   sqlite3://db=/tmp/plan.db\n"
              "SCHEMA: PLAN\n"
              "LOGIN:  scott\n"
              "PASS:   ********\n");
    EXPECT_EQ(o.err.find("s3cret-pw"), std::string::npos);
    ASSERT_EQ(write("n", "S", "", "").rc, 0);
    EXPECT_NE(run({"show", path_}).out.find("PASS:   (empty)\n"), std::string::npos);
}

// A file that cannot be read, holds no settings, or was written with another
// key: each named as such, the wrong key after the settings it yields.
TEST_F(ConfigCommand, ShowNamesAnUnusableFile) {
    const Outcome missing = run({"show", (dir_ / "nosuch.cfg").string()});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find("cannot read the configuration file"), std::string::npos)
        << missing.err;
    {
        ScopedEnv key("STAFFOMAT_CONFIG_KEY", "sesam");
        ASSERT_EQ(write("sqlite3://db=/tmp/plan.db", "PLAN", "login", "pw", {"--key-from-env"}).rc,
                  0);
        // Reading with the right key succeeds first, so the failure after the block can only come
        // from the key.
        EXPECT_EQ(run({"show", path_}).rc, 0);
    }
    const Outcome wrong = run({"show", path_});
    EXPECT_EQ(wrong.rc, 1);
    EXPECT_NE(wrong.err.find("do not decrypt to readable text: the key is probably wrong"),
              std::string::npos)
        << wrong.err;
    test::write_file(path_, "just some text\n");
    const Outcome empty = run({"show", path_});
    EXPECT_EQ(empty.rc, 1);
    EXPECT_NE(empty.err.find("holds no settings"), std::string::npos) << empty.err;
}

TEST_F(ConfigCommand, PasswordIsNeverPrinted) {
    const Outcome written = write("connect", "PLAN", "login", "s3cret-pw");
    const Outcome shown = run({"show", path_});
    for (const Outcome& o : {written, shown}) {
        EXPECT_EQ(o.out.find("s3cret-pw"), std::string::npos);
        EXPECT_EQ(o.err.find("s3cret-pw"), std::string::npos);
    }
    // The file holds the password only in encrypted form, so the plain text must not be found
    // there either.
    EXPECT_EQ(test::read_file(path_).find("s3cret-pw"), std::string::npos);
}

TEST_F(ConfigCommand, HelpOnEveryLevel) {
    // The last call has a file but none of the required options: help takes precedence over the
    // complaint about them, and nothing is written, as the check after the loop confirms.
    const std::vector<std::vector<std::string>> calls = {
        {"--help"}, {"help"}, {"write", "--help"}, {"show", "-h"}, {"write", path_, "--help"}};
    for (const auto& args : calls) {
        SCOPED_TRACE(args.back());
        const Outcome o = run(args);
        EXPECT_EQ(o.rc, 0);
        EXPECT_NE(o.out.find("usage: staffomat-admin config"), std::string::npos);
        EXPECT_EQ(o.err, "");
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ConfigCommand, RefusesBadCallsWithoutWritingAFile) {
    const std::string file = path_;
    const std::string missing_dir = (dir_ / "missing/plan.cfg").string();
    // Status 2 marks a call that is wrong by its arguments, status 1 a failure met while carrying
    // it out. That is why 97 bytes give 2 for the connect string but 1 for the password, which
    // comes from standard input. Each limit is passed by the smallest step: 21 characters for a
    // schema of at most 20, 97 bytes for 96, and 49 umlauts, which make 98 bytes.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int rc;
        std::string message;
    } cases[] = {
        {"no subcommand", {}, "", 2, "subcommand is missing"},
        {"unknown subcommand", {"read", file}, "", 2, "unknown subcommand 'read'"},
        {"no file",
         {"write", "--net8", "n", "--schema", "S", "--login", "l"},
         "pw",
         2,
         "FILE is missing"},
        {"two files",
         {"write", file, "other", "--net8", "n", "--schema", "S", "--login", "l"},
         "pw",
         2,
         "only one FILE"},
        {"login missing", {"write", file, "--net8", "n", "--schema", "S"}, "pw", 2, "required"},
        {"option without value",
         {"write", file, "--schema", "S", "--login", "l", "--net8"},
         "pw",
         2,
         "incomplete option '--net8'"},
        {"unknown option",
         {"write", file, "--net8", "n", "--schema", "S", "--login", "l", "-x"},
         "pw",
         2,
         "unknown or incomplete option '-x'"},
        {"password on the command line",
         {"write", file, "--net8", "n", "--schema", "S", "--login", "l", "--password", "pw"},
         "",
         2,
         "never from the command line"},
        {"empty connect string",
         {"write", file, "--net8", "", "--schema", "S", "--login", "l"},
         "pw",
         2,
         "--net8 must not be empty"},
        {"schema with a semicolon",
         {"write", file, "--net8", "n", "--schema", "PLAN;X", "--login", "l"},
         "pw",
         2,
         "--schema must be"},
        {"schema of 21 characters",
         {"write", file, "--net8", "n", "--schema", std::string(21, 'S'), "--login", "l"},
         "pw",
         2,
         "--schema must be"},
        {"connect string too long",
         {"write", file, "--net8", std::string(97, 'n'), "--schema", "S", "--login", "l"},
         "pw",
         2,
         "NET8 has 97 bytes, at most 96 fit"},
        {"connect string of 49 umlauts",
         {"write", file, "--net8", times(49, "ä"), "--schema", "S", "--login", "l"},
         "pw",
         2,
         "NET8 has 98 bytes, at most 96 fit"},
        {"password too long",
         {"write", file, "--net8", "n", "--schema", "S", "--login", "l"},
         std::string(97, 'p'),
         1,
         "the password has 97 bytes"},
        {"folder missing",
         {"write", missing_dir, "--net8", "n", "--schema", "S", "--login", "l"},
         "pw",
         1,
         "cannot write"},
        {"key demanded but not set",
         {"write", file, "--net8", "n", "--schema", "S", "--login", "l", "--key-from-env"},
         "pw",
         1,
         "STAFFOMAT_CONFIG_KEY is not set"},
        {"show without file", {"show"}, "", 2, "FILE is missing"},
        {"show of a missing file", {"show", file}, "", 1, "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.args, c.input);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        // Checked after each case and not just once, because the last case needs the file to be
        // still missing.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

}  // namespace
}  // namespace staffomat
