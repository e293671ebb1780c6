// staffomat-admin(1) and the tool's --help stay in step: every command the
// tool lists has a section of the page, and each section names exactly the
// options the command's --help names. New commands are found through
// "staffomat-admin --help", so they are checked without a change here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "man_page.hpp"
#include "scenario.hpp"
#include "temp_dir.hpp"

namespace staffomat::test {
namespace {

const std::filesystem::path admin_page =
    std::filesystem::path(STAFFOMAT_MAN_DIR) / "staffomat-admin.1";

// What "staffomat-admin WORDS... --help" prints on standard output and error.
std::string admin_help(const std::vector<std::string>& words) {
    TempDir dir("admin-help");
    std::vector<std::string> args = words;
    args.emplace_back("--help");
    const RunResult r = run_program(STAFFOMAT_ADMIN_BINARY, args, dir.path(), {}, dir / "out");
    std::string command;
    for (const std::string& w : words) command += " " + w;
    EXPECT_EQ(r.status, 0) << "staffomat-admin" << command << " --help\n" << r.output;
    return r.output;
}

// The first word of each line under "commands:" in "staffomat-admin --help".
std::vector<std::string> listed_commands(const std::string& help) {
    static const std::regex entry("^  ([a-z][a-z0-9-]*) ");
    std::vector<std::string> out;
    std::istringstream in(help);
    bool listing = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "commands:") {
            listing = true;
        } else if (listing && line.empty()) {
            break;
        } else if (std::smatch m; listing && std::regex_search(line, m, entry)) {
            out.push_back(m[1]);
        }
    }
    return out;
}

// The subcommands a command's help shows as "staffomat-admin COMMAND word"
// (arguments are written in capitals, options begin with --).
std::vector<std::string> subcommands(const std::string& command, const std::string& help) {
    const std::regex usage("staffomat-admin " + command + " ([a-z][a-z0-9-]*)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), usage);
         it != std::sregex_iterator(); ++it) {
        const std::string sub = (*it)[1];
        if (std::find(out.begin(), out.end(), sub) == out.end()) out.push_back(sub);
    }
    return out;
}

// Every option of a command takes --help too; the page says so once, not in
// each section.
std::set<std::string> options_of(std::string_view text) {
    std::set<std::string> options = long_options(text);
    options.erase("--help");
    return options;
}

// A command as it is called ("config write", "demo") with the options its
// --help names.
struct Command {
    std::string name;
    std::set<std::string> options;
};

std::vector<Command> commands_from_help() {
    std::vector<Command> out;
    for (const std::string& command : listed_commands(admin_help({}))) {
        const std::string help = admin_help({command});
        const std::vector<std::string> subs = subcommands(command, help);
        if (subs.empty()) out.push_back({command, options_of(help)});
        for (const std::string& sub : subs) {
            out.push_back({command + " " + sub, options_of(admin_help({command, sub}))});
        }
    }
    return out;
}

std::vector<Command> commands_from_page() {
    std::vector<Command> out;
    for (const ManSection& s : ManPage(admin_page).subsections("COMMANDS")) {
        out.push_back({s.heading, options_of(s.text())});
    }
    return out;
}

const Command* find(const std::vector<Command>& commands, const std::string& name) {
    for (const Command& c : commands) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

TEST(AdminManPage, HelpListsTheCommandsAndTheirSubcommands) {
    // The reading of the help itself: a change of its form must not leave
    // the comparisons below with nothing to compare.
    const std::vector<Command> commands = commands_from_help();
    for (const char* name : {"config write", "config show", "db init", "calendar", "demo"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(find(commands, name), nullptr);
        EXPECT_FALSE(find(commands, name)->options.empty());
    }
    EXPECT_EQ(find(commands, "config"), nullptr) << "a command with subcommands is no section";
    EXPECT_EQ(find(commands, "db"), nullptr);
}

TEST(AdminManPage, EveryCommandHasASectionNamingTheOptionsOfItsHelp) {
    const std::vector<Command> page = commands_from_page();
    for (const Command& command : commands_from_help()) {
        SCOPED_TRACE(command.name);
        const Command* section = find(page, command.name);
        ASSERT_NE(section, nullptr) << "staffomat-admin.1 has no section .SS " << command.name;
        EXPECT_EQ(section->options, command.options)
            << "options of the page's section (left) and of --help (right) differ";
    }
}

TEST(AdminManPage, EverySectionDescribesACommandOfTheTool) {
    const std::vector<Command> help = commands_from_help();
    const std::vector<Command> page = commands_from_page();
    ASSERT_FALSE(page.empty());
    for (const Command& section : page) {
        EXPECT_NE(find(help, section.name), nullptr)
            << "staffomat-admin.1 describes '" << section.name << "', which --help does not list";
    }
}

TEST(ManPageText, RoffReadsAsItsReaderSeesIt) {
    struct Case {
        const char* name;
        std::string line;
        std::string plain;
    } cases[] = {
        {"plain text", "Fills the shared calendar.", "Fills the shared calendar."},
        {"minus signs", "\\-\\-key\\-from\\-env", "--key-from-env"},
        {"font changes", "\\fB\\-\\-net8\\fR \\fICONNECT\\fP", "--net8 CONNECT"},
        {"macro with quoted argument", ".BI \\-\\-net8 \" CONNECT\"", "--net8  CONNECT"},
        {"alternating fonts", ".RB [ \\-\\-legacy ]", "[ --legacy ]"},
        {"macro without argument", ".PP", ""},
        {"joins and special characters", ".I DIR\\c\\&/x \\(aqy\\(aq", "DIR/x 'y'"},
        {"escaped backslash", "a \\e", "a \\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain_roff(c.line), c.plain);
    }
}

TEST(ManPageText, LongOptionsAreWholeWords) {
    EXPECT_EQ(long_options("--from YYYYMMDD, --to=X and re-staffing --key-from-env."),
              (std::set<std::string>{"--from", "--to", "--key-from-env"}));
    EXPECT_TRUE(long_options("a - b -c").empty());
}

}  // namespace
}  // namespace staffomat::test
