/*
 * Checks the log functions by the files they leave on disk: where log and backup lie, how a line
 * is stamped and its values escaped, and when the log becomes the backup. The fixture sets the log
 * folder in the environment before log_set_paths builds the two global paths from it. Tests then
 * write with log_write or log_writef and read the file back. Loops that use only_message delete or
 * overwrite the log in each round, since that helper expects a single line.
 */
#include "frame/log.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace staffomat {
namespace {

using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// "yyyy-mm-dd hh:mm:ss" and the two blanks.
bool starts_with_stamp(const std::string& line) {
    // A d stands for any digit, other characters for themselves. The pattern has 21 characters, 19
    // of stamp and 2 blanks; what follows them in the line is not looked at.
    const std::string pattern = "dddd-dd-dd dd:dd:dd  ";
    if (line.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (pattern[i] == 'd' ? !digit : line[i] != pattern[i]) return false;
    }
    return true;
}

// The log of schema TEST in a fresh folder; the global paths are put back.
class LogFile : public ::testing::Test {
  protected:
    void SetUp() override { log_set_paths("TEST"); }
    void TearDown() override {
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
    }

    // The message part of the log's only line, after checking the stamp.
    std::string only_message() const {
        // The shortest valid line has 22 characters: 21 of stamp and blanks, an empty message and
        // the line break. The first line break must also be the last character, which rules out a
        // second line.
        const std::string content = read_file(log_);
        EXPECT_GE(content.size(), 22u);
        EXPECT_TRUE(starts_with_stamp(content)) << content;
        EXPECT_EQ(content.back(), '\n');
        EXPECT_EQ(content.find('\n'), content.size() - 1);
        // The size check keeps size() - 22 from wrapping around. A line of 27 characters gives the
        // 5 from index 21 on.
        return content.size() < 22 ? std::string() : content.substr(21, content.size() - 22);
    }

    TempDir dir_;
    // Declared after dir_, whose name it needs, and so destroyed before it: the old setting is
    // back before the folder object ends.
    ScopedEnv log_dir_{"STAFFOMAT_LOG_DIR", dir_.str()};
    std::string saved_log_ = g_log_path;
    std::string saved_backup_ = g_backup_path;
    std::string log_ = (dir_ / "staffomat_TEST.log").string();
    std::string bak_ = (dir_ / "staffomat_TEST.bak").string();
};

TEST_F(LogFile, PathsAreNamedAfterTheSchema) {
    EXPECT_EQ(g_log_path, log_);
    EXPECT_EQ(g_backup_path, bak_);
    log_set_paths("");
    EXPECT_EQ(g_log_path, (dir_ / "staffomat_.log").string());
}

TEST(LogDir, DefaultsBesideTheWorkingDirectory) {
    // This test does not use the fixture, so it saves and restores the global paths itself.
    const std::string saved_log = g_log_path;
    const std::string saved_backup = g_backup_path;
    // A missing setting and an empty one must both lead to the default folder.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv unset("STAFFOMAT_LOG_DIR", value);
        log_set_paths("PLAN");
        EXPECT_EQ(g_log_path, "../zentavola_php/log/staffomat_PLAN.log");
        EXPECT_EQ(g_backup_path, "../zentavola_php/log/staffomat_PLAN.bak");
    }
    g_log_path = saved_log;
    g_backup_path = saved_backup;
}

TEST_F(LogFile, MessagesAreWrittenVerbatim) {
    struct Case {
        const char* name;
        const char* message;
        std::string expected;
    } cases[] = {
        {"information line", "-Info: Main() gestartet", "-Info: Main() gestartet"},
        {"percent signs", "-Fehler: 100% %s %d %n %%", "-Fehler: 100% %s %d %n %%"},
        {"empty message", "", ""},
        {"no message at all", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(log_.c_str());
        log_write(c.message);
        EXPECT_EQ(only_message(), c.expected);
    }
}

// A value with a line break (a user name, say) cannot start a line of its
// own; the format's own line breaks stay, and every other value is printed
// as printf prints it.
TEST_F(LogFile, ControlCharactersOfValuesAreWrittenOut) {
    struct Case {
        const char* name;
        std::string message;
        std::string expected;
    } cases[] = {
        {"line feed", "USER: a\n2026-01-01 00:00:00  -Info: forged",
         "USER: a\\n2026-01-01 00:00:00  -Info: forged"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"other controls and DEL", std::string("a\x01\x1b[2J\x7f", 8), "a\\x01\\x1b[2J\\x7f"},
        {"UTF-8 and backslashes stay", "Müller \\n", "Müller \\n"},
    };
    std::remove(log_.c_str());
    // The result has two lines, so only_message does not fit and substr(21) drops the stamp. The
    // star takes the 2 as precision and leaves ab of abc. The tab given to %c is written as
    // backslash and t, while the line break of the format stays a real one.
    log_writef("A %s\n   B %-4s|%.*s|%7ld|%zu|%c|%9.2f|%02X|%%", "a\nb", "x", 2, "abc", 42L,
               std::size_t{7}, '\t', 3.14159, 255U);
    EXPECT_EQ(read_file(log_).substr(21), "A a\\nb\n   B x   |ab|     42|7|\\t|     3.14|FF|%\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(log_.c_str());
        log_writef("%s", c.message.c_str());
        EXPECT_EQ(only_message(), c.expected);
        const std::string content = read_file(log_);
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1) << content;
    }
}

TEST_F(LogFile, LinesAreAppended) {
    write_file(log_, "earlier line\n");
    log_write("first");
    log_write("second");
    const std::string content = read_file(log_);
    ASSERT_EQ(content.rfind("earlier line\n", 0), 0u);
    EXPECT_NE(content.find("  first\n"), std::string::npos);
    EXPECT_GT(content.find("  second\n"), content.find("  first\n"));
}

TEST_F(LogFile, FormattedMessagesOfAnyLength) {
    log_writef("-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: %ld", -3114L);
    EXPECT_EQ(only_message(),
              "-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: -3114");
    std::remove(log_.c_str());
    const std::string big(20000, 'x');
    // The value is long enough to reveal a cut at a small fixed buffer; the 7 behind it shows that
    // the end arrives too.
    log_writef("%s|%d", big.c_str(), 7);
    EXPECT_EQ(only_message(), big + "|7");
}

TEST_F(LogFile, FileOfExactlyTheThresholdIsKept) {
    // The limit itself still counts as small enough: the new line goes into the same file,
    // straight after the filling, which has no line break of its own.
    const std::string full(log_rotation_threshold, 'a');
    write_file(log_, full);
    log_write("appended");
    const std::string content = read_file(log_);
    EXPECT_EQ(content.substr(0, full.size()), full);
    EXPECT_NE(content.find("  appended\n", full.size()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(bak_));
}

TEST_F(LogFile, FileBeyondTheThresholdBecomesTheBackup) {
    struct Case {
        const char* name;
        bool backup_exists;
    } cases[] = {{"no backup yet", false}, {"older backup is replaced", true}};
    const std::string over(log_rotation_threshold + 1, 'b');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(bak_.c_str());
        if (c.backup_exists) write_file(bak_, "older backup\n");
        write_file(log_, over);
        log_write("fresh start");
        // A single line in the log shows that the old content was moved away before the new line
        // was written.
        EXPECT_EQ(only_message(), "fresh start");
        EXPECT_EQ(read_file(bak_), over);
    }
}

// Runs planning plan groups side by side write one log: every line arrives
// whole and once, also across the rotation, which happens once.
TEST_F(LogFile, ProcessesWritingTogetherLoseNoLineAcrossTheRotation) {
    constexpr int writers = 4;
    constexpr int lines = 400;
    // With its line break the filler leaves 1999 bytes up to the threshold. A line of this test
    // takes 118 to 120 bytes, so the log passes the threshold after 17 of the 1600 lines.
    const std::string filler(log_rotation_threshold - 2000, 'f');
    write_file(log_, filler + "\n");
    const std::string padding(80, 'x');
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child ends with _exit, so it runs neither the fixture's teardown nor the tests that
        // follow; both belong to the parent.
        if (pid == 0) {
            for (int i = 0; i < lines; ++i)
                log_writef("writer %d line %d %s", w, i, padding.c_str());
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string backup = read_file(bak_);
    // A second rotation would have replaced this backup by a log that does not start with the
    // filler.
    ASSERT_EQ(backup.rfind(filler + "\n", 0), 0u) << "rotated once, the old log kept whole";
    std::set<std::string> seen;
    std::istringstream all(backup.substr(filler.size() + 1) + read_file(log_));
    for (std::string line; std::getline(all, line);) {
        ASSERT_TRUE(starts_with_stamp(line)) << line;
        const std::string message = line.substr(21);
        // A stamp in front and the whole padding at the end show that the line was not torn or
        // mixed with another.
        ASSERT_EQ(message.substr(message.size() - padding.size()), padding) << line;
        // Writer and line number make each message unique, so a failed insert means that a line
        // came twice.
        EXPECT_TRUE(seen.insert(message).second) << "twice: " << line;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(writers * lines));
}

TEST_F(LogFile, UnopenableLogIsSilentlySkipped) {
    write_file((dir_ / "plain_file").string(), "not a folder\n");
    // Neither path can take a file: one folder does not exist, the other is a plain file.
    for (const std::string& folder :
         {(dir_ / "missing").string(), (dir_ / "plain_file").string()}) {
        SCOPED_TRACE(folder);
        ScopedEnv elsewhere("STAFFOMAT_LOG_DIR", folder);
        log_set_paths("TEST");
        EXPECT_EQ(log_open(), -1);
        log_write("lost");
        EXPECT_FALSE(std::filesystem::exists(folder + "/staffomat_TEST.log"));
    }
    EXPECT_FALSE(std::filesystem::exists(log_));
}

}  // namespace
}  // namespace staffomat
