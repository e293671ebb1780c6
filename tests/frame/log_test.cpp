#include "frame/log.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "test_files.hpp"

namespace staffomat {
namespace {

using test::file_exists;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;
using test::write_text;

const std::regex stamped_line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  )");

// The log of schema TEST in a fresh folder; the global paths are put back.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override { Log_SetPaths("TEST"); }
    void TearDown() override {
        g_log_path = saved_log_;
        g_backup_path = saved_backup_;
    }

    // The message part of the log's only line, after checking the stamp.
    std::string only_message() const {
        const std::string content = read_text(log_);
        EXPECT_GE(content.size(), 22u);
        EXPECT_TRUE(std::regex_search(content.substr(0, 21), stamped_line,
                                      std::regex_constants::match_continuous))
            << content;
        EXPECT_EQ(content.back(), '\n');
        EXPECT_EQ(content.find('\n'), content.size() - 1);
        return content.size() < 22 ? std::string() : content.substr(21, content.size() - 22);
    }

    TempDir dir_;
    ScopedEnv log_dir_{"STAFFOMAT_LOG_DIR", dir_.path()};
    std::string saved_log_ = g_log_path;
    std::string saved_backup_ = g_backup_path;
    std::string log_ = dir_.file("staffomat_TEST.log");
    std::string bak_ = dir_.file("staffomat_TEST.bak");
};

TEST_F(LogFile, PathsAreNamedAfterTheSchema) {
    EXPECT_EQ(g_log_path, log_);
    EXPECT_EQ(g_backup_path, bak_);
    Log_SetPaths("");
    EXPECT_EQ(g_log_path, dir_.file("staffomat_.log"));
}

TEST(LogDir, DefaultsBesideTheWorkingDirectory) {
    const std::string saved_log = g_log_path;
    const std::string saved_backup = g_backup_path;
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv unset("STAFFOMAT_LOG_DIR", value);
        Log_SetPaths("PLAN");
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
        Log_Write(c.message);
        EXPECT_EQ(only_message(), c.expected);
    }
}

TEST_F(LogFile, LinesAreAppended) {
    write_text(log_, "earlier line\n");
    Log_Write("first");
    Log_Write("second");
    const std::string content = read_text(log_);
    ASSERT_EQ(content.rfind("earlier line\n", 0), 0u);
    EXPECT_NE(content.find("  first\n"), std::string::npos);
    EXPECT_GT(content.find("  second\n"), content.find("  first\n"));
}

TEST_F(LogFile, FormattedMessagesOfAnyLength) {
    Log_Writef("-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: %ld", -3114L);
    EXPECT_EQ(only_message(), "-Fehler: Main()->dbConnect() Fehlerhafter Connect mit der DB! RC: -3114");
    std::remove(log_.c_str());
    const std::string big(20000, 'x');
    Log_Writef("%s|%d", big.c_str(), 7);
    EXPECT_EQ(only_message(), big + "|7");
}

TEST_F(LogFile, FileOfExactlyTheThresholdIsKept) {
    const std::string full(log_rotation_threshold, 'a');
    write_text(log_, full);
    Log_Write("appended");
    const std::string content = read_text(log_);
    EXPECT_EQ(content.substr(0, full.size()), full);
    EXPECT_NE(content.find("  appended\n", full.size()), std::string::npos);
    EXPECT_FALSE(file_exists(bak_));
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
        if (c.backup_exists) write_text(bak_, "older backup\n");
        write_text(log_, over);
        Log_Write("fresh start");
        EXPECT_EQ(only_message(), "fresh start");
        EXPECT_EQ(read_text(bak_), over);
    }
}

TEST_F(LogFile, UnopenableLogIsSilentlySkipped) {
    write_text(dir_.file("plain_file"), "not a folder\n");
    for (const std::string& folder : {dir_.file("missing"), dir_.file("plain_file")}) {
        SCOPED_TRACE(folder);
        ScopedEnv elsewhere("STAFFOMAT_LOG_DIR", folder);
        Log_SetPaths("TEST");
        EXPECT_EQ(Log_Open(), nullptr);
        Log_Write("lost");
        EXPECT_FALSE(file_exists(folder + "/staffomat_TEST.log"));
    }
    EXPECT_FALSE(file_exists(log_));
}

}  // namespace
}  // namespace staffomat
