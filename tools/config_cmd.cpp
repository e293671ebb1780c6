/*
 * Writes and shows the encrypted file with the planner's database settings. Writing runs in a
 * fixed order: parse the arguments, check the values, check that a key is available, and only then
 * read the password and hand everything to write_config_file, so that nobody types a password for
 * a call that would be refused anyway. Showing reads the settings through the same functions as
 * config_problem, prints them with the password masked, and reports a problem last. Errors and
 * notes go to stderr, and results to stdout.
 */
#include "config_cmd.hpp"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "config_file.hpp"
#include "frame/blowfish_format.hpp"
#include "frame/config_file.hpp"

namespace staffomat::tools {

namespace {

// Bad arguments end with 2. Failures found later, such as a missing key, an unusable password or a
// file that cannot be written, end with 1.
constexpr int exit_ok = 0;
constexpr int exit_error = 1;
constexpr int exit_usage = 2;

// A value field holds 200 hex digits, so at most 12 blocks: longer plaintexts
// could be written but never read back. The limit is in bytes of the UTF-8
// plaintext, since the blocks are bytes.
constexpr std::size_t max_plain_length =
    config_field_limit / (2 * blowfish_block_size) * blowfish_block_size;
// Far above the 96 bytes that fit, so an overlong password is noticed and refused by storable
// instead of being cut to a length that would pass.
constexpr std::size_t max_password_read = 4096;

constexpr const char* config_help =
    "usage: staffomat-admin config write FILE --net8 CONNECT --schema SCHEMA --login LOGIN\n"
    "                                     [--key-from-env]\n"
    "       staffomat-admin config show FILE [--key-from-env]\n"
    "\n"
    "Writes or shows the encrypted configuration file that the planner reads.\n"
    "'staffomat-admin config write --help' and 'config show --help' describe each.\n";

constexpr const char* write_help =
    "usage: staffomat-admin config write FILE --net8 CONNECT --schema SCHEMA --login LOGIN\n"
    "                                     [--key-from-env]\n"
    "\n"
    "Writes FILE (mode 0600) with the four settings NET8, SCHEMA, LOGIN and PASS,\n"
    "each encrypted with the configuration key.\n"
    "\n"
    "  --net8 CONNECT   connect string, e.g. sqlite3://db=/path/plan.db\n"
    "  --schema SCHEMA  planning schema: 1 to 20 letters, digits, '_', '$' or '#'\n"
    "  --login LOGIN    database user (may be empty for SQLite)\n"
    "  --key-from-env   require the key from STAFFOMAT_CONFIG_KEY instead of\n"
    "                   falling back to the built-in default\n"
    "\n"
    "The password is read from standard input (its first line) or, on a terminal,\n"
    "from a prompt without echo. It is never taken from the command line.\n"
    "Each value may have at most 96 bytes of UTF-8 (fewer characters where\n"
    "characters take more than one byte).\n";

constexpr const char* show_help =
    "usage: staffomat-admin config show FILE [--key-from-env]\n"
    "\n"
    "Prints the settings of FILE as the planner takes them; the password is masked.\n"
    "  --key-from-env   require the key from STAFFOMAT_CONFIG_KEY\n";

void complain(const char* text) {
    std::fprintf(stderr, "staffomat-admin config: %s\n", text);
}

bool is_help(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "help";
}

int print_help(const char* help) {
    std::fputs(help, stdout);
    return exit_ok;
}

// Returns the exit code so that callers can report and leave in one statement. The text is used
// only during the call, which is why callers may pass c_str() of a temporary string.
int usage_error(const char* text, const char* help) {
    complain(text);
    std::fputs(help, stderr);
    return exit_usage;
}

// With --key-from-env the built-in default is refused, so that no file is
// written or read with it by accident. The key itself is config_key(), the
// one the planner uses.
bool key_available(bool key_from_env) {
    const char* env = std::getenv("STAFFOMAT_CONFIG_KEY");
    // A variable that is set but empty counts as not set.
    const bool from_env = env != nullptr && *env != '\0';
    if (key_from_env && !from_env) {
        complain("--key-from-env given, but STAFFOMAT_CONFIG_KEY is not set");
        return false;
    }
    // Falling back to the default key is only noted on stderr; the command goes on.
    if (!from_env) {
        complain("note: using the built-in default key; set STAFFOMAT_CONFIG_KEY for your own");
    }
    return true;
}

struct WriteOptions {
    std::string file;
    std::string net8;
    std::string schema;
    std::string login;
    // The flags tell an option that was left out from one given with an empty value: --login "" is
    // accepted, while no --login at all is an error.
    bool has_net8 = false;
    bool has_schema = false;
    bool has_login = false;
    bool key_from_env = false;
};

// Takes "--name VALUE" or "--name=VALUE"; i is left on the last argument used.
bool option_value(std::string_view name, int argc, char** argv, int& i, std::string& value,
                  bool& given) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, name.size()) != name) return false;
    const std::string_view rest = arg.substr(name.size());
    // The name must end here or be followed by '=', so "--net8x" is not taken for "--net8".
    if (!rest.empty() && rest[0] != '=') return false;
    if (!rest.empty()) {
        value = std::string(rest.substr(1));
    } else if (i + 1 < argc) {
        value = argv[++i];
    } else {
        // An option at the end of the line without a value is reported as no match, and
        // parse_write then calls it unknown or incomplete.
        return false;
    }
    given = true;
    return true;
}

// Covers spellings such as --password, --passwd=x, -p and --pw. It has to be asked before the
// general test for a leading '-', or the user would see only "unknown option" and not where the
// password is read from.
bool is_password_option(std::string_view arg) {
    return arg.rfind("--pass", 0) == 0 || arg == "-p" || arg.rfind("--pw", 0) == 0;
}

// 0 when all arguments are understood, else the exit code to return.
int parse_write(int argc, char** argv, WriteOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // option_value moves i only when it returns true, and the loop then continues at once, so
        // arg still matches argv[i] in the tests below.
        if (option_value("--net8", argc, argv, i, options.net8, options.has_net8)) continue;
        if (option_value("--schema", argc, argv, i, options.schema, options.has_schema)) continue;
        if (option_value("--login", argc, argv, i, options.login, options.has_login)) continue;
        if (arg == "--key-from-env") {
            options.key_from_env = true;
        } else if (is_password_option(arg)) {
            return usage_error(
                "the password is read from standard input, never from the "
                "command line",
                write_help);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error(("unknown or incomplete option '" + std::string(arg) + "'").c_str(),
                               write_help);
        } else if (options.file.empty()) {
            // A lone "-" also ends up here and is taken as a file name.
            options.file = arg;
        } else {
            return usage_error("only one FILE may be given", write_help);
        }
    }
    // Checked after the loop because FILE and the options may come in any order.
    if (options.file.empty()) return usage_error("FILE is missing", write_help);
    if (!options.has_net8 || !options.has_schema || !options.has_login) {
        return usage_error("--net8, --schema and --login are all required", write_help);
    }
    return 0;
}

bool is_schema_name(std::string_view schema) {
    // Letters and digits of ASCII only, so bytes are characters here.
    if (schema.empty() || schema.size() > config_schema_limit) return false;
    for (const char c : schema) {
        const bool ok =
            std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
        // isalnum follows the locale and may accept bytes above 127, so those are refused
        // separately. The cast above is needed because isalnum is undefined for negative char
        // values.
        if (!ok || static_cast<unsigned char>(c) > 127) return false;
    }
    return true;
}

// A value the planner can read back: it fits the value field, and it holds no
// zero byte, at which the decrypted text would end.
bool storable(std::string_view what, std::string_view value) {
    // The limit works out as 200 / (2 * 8) = 12 whole blocks, times 8 = 96 bytes: a value of 96
    // bytes passes and one of 97 is refused.
    if (value.size() > max_plain_length) {
        std::fprintf(stderr, "staffomat-admin config: %.*s has %zu bytes, at most %zu fit\n",
                     static_cast<int>(what.size()), what.data(), value.size(), max_plain_length);
        return false;
    }
    // Command line arguments end at their first zero byte, so this matters for the password, which
    // is read byte by byte.
    if (value.find('\0') != std::string_view::npos) {
        std::fprintf(stderr, "staffomat-admin config: %.*s contains a zero byte\n",
                     static_cast<int>(what.size()), what.data());
        return false;
    }
    return true;
}

int check_write_values(const WriteOptions& options) {
    if (options.net8.empty()) return usage_error("--net8 must not be empty", write_help);
    if (!is_schema_name(options.schema)) {
        return usage_error("--schema must be 1 to 20 letters, digits, '_', '$' or '#'", write_help);
    }
    // The schema needs no such check, as is_schema_name already limits its length and its
    // characters. An empty login passes. storable has printed the reason, so the usage text is
    // left out.
    if (!storable("NET8", options.net8) || !storable("LOGIN", options.login)) return exit_usage;
    return 0;
}

// Reads up to the first line break straight from the descriptor, so that
// nothing beyond the first line is consumed or buffered.
bool read_line_from(int fd, std::string& line) {
    line.clear();
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        // A signal that interrupts the read must not end the password early.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // End of input closes the line just as a line break does, so empty input is a successful
        // read of an empty password.
        if (n == 0 || c == '\n') break;
        // Bytes beyond the limit are still read but dropped, so the rest of an overlong line is
        // not left in the input.
        if (line.size() < max_password_read) line.push_back(c);
    }
    // Takes off the carriage return of a line ending in CR LF, which would otherwise become part
    // of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool prompt_password(std::string& password) {
    termios saved{};
    // If the terminal settings cannot be read they could not be restored either, so this gives up
    // before prompting.
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios silent = saved;
    // Only the echo is switched off; the terminal keeps its other modes, including line editing if
    // it was on.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    // The result is kept rather than returned at once, because the saved settings have to be
    // restored after a failed read too.
    const bool ok = read_line_from(STDIN_FILENO, password);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line break is supplied here.
    std::fputs("\n", stderr);
    return ok;
}

bool read_password(std::string& password) {
    // Reserved up front so that growing never leaves copies of it on the heap.
    password.reserve(max_password_read);
    // The reserved space suffices: clear() in read_line_from keeps the capacity, and at most
    // max_password_read bytes are stored.
    const bool ok =
        ::isatty(STDIN_FILENO) ? prompt_password(password) : read_line_from(STDIN_FILENO, password);
    if (!ok) complain("cannot read the password from standard input");
    return ok;
}

int write_config(const WriteOptions& options) {
    std::string password;
    if (!read_password(password)) return exit_error;
    if (!storable("the password", password)) {
        clear_secret(password);
        return exit_error;
    }
    // values holds its own copy of the password, so there are two to wipe. Both are wiped before
    // the result is examined, which covers success and failure alike.
    ConfigValues values{options.net8, options.schema, options.login, password};
    const int error = write_config_file(options.file, values);
    clear_secret(password);
    clear_secret(values.password);
    if (error != 0) {
        // The error number comes back as a return value, so the calls made in between cannot
        // change it as they could errno.
        std::fprintf(stderr, "staffomat-admin config: cannot write '%s': %s\n",
                     options.file.c_str(), std::strerror(error));
        return exit_error;
    }
    std::printf("wrote %s\n", options.file.c_str());
    return exit_ok;
}

int run_write(int argc, char** argv) {
    // Help is looked for in all arguments before any parsing, so it wins over mistakes elsewhere
    // on the line.
    for (int i = 1; i < argc; ++i) {
        if (is_help(argv[i])) return print_help(write_help);
    }
    WriteOptions options;
    if (const int rc = parse_write(argc, argv, options); rc != 0) return rc;
    if (const int rc = check_write_values(options); rc != 0) return rc;
    if (!key_available(options.key_from_env)) return exit_error;
    return write_config(options);
}

// Non-printable characters (a wrong key yields them) are shown escaped.
std::string printable(std::string_view value) {
    // An empty setting is named as such, so that it does not look like a line cut short.
    if (value.empty()) return "(empty)";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Only printable ASCII passes unchanged. A tab becomes \x09, and a letter outside ASCII
        // appears as its UTF-8 bytes, for example \xC3\xA9.
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // Four characters and the closing zero are written, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

int show_config(const std::string& path) {
    const std::string problem = config_problem(path);
    // config_problem returns text both for a file that cannot be opened and for one with doubtful
    // contents. The probe separates the two: the first stops here, while in the second case the
    // settings are still printed, to help find the cause, and the problem follows at the end with
    // exit code 1.
    std::FILE* probe = std::fopen(path.c_str(), "r");
    if (probe == nullptr) {
        std::fprintf(stderr, "staffomat-admin config: %s\n", problem.c_str());
        return exit_error;
    }
    std::fclose(probe);
    for (const char* name : {"NET8", "SCHEMA", "LOGIN"}) {
        const std::string value =
            config_setting(name, read_config_value("", name, 0, path.c_str()));
        // The colon is joined to the name before padding so that the values line up; "SCHEMA:"
        // fills the seven columns exactly.
        std::printf("%-7s %s\n", (std::string(name) + ":").c_str(), printable(value).c_str());
    }
    std::string password = config_setting("PASS", read_config_value("", "PASS", 0, path.c_str()));
    // The mask has a fixed length, so it does not give away how long the password is.
    std::printf("%-7s %s\n", "PASS:", password.empty() ? "(empty)" : "********");
    clear_secret(password);
    if (!problem.empty()) {
        std::fprintf(stderr, "staffomat-admin config: %s\n", problem.c_str());
        return exit_error;
    }
    return exit_ok;
}

int run_show(int argc, char** argv) {
    std::string file;
    bool key_from_env = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Arguments are judged from left to right here: "show --bad --help" complains about --bad,
        // whereas run_write would print its help.
        if (is_help(arg)) return print_help(show_help);
        if (arg == "--key-from-env") {
            key_from_env = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error(("unknown option '" + std::string(arg) + "'").c_str(), show_help);
        } else if (file.empty()) {
            file = arg;
        } else {
            return usage_error("only one FILE may be given", show_help);
        }
    }
    if (file.empty()) return usage_error("FILE is missing", show_help);
    if (!key_available(key_from_env)) return exit_error;
    return show_config(file);
}

}  // namespace

int cmd_config(int argc, char** argv) {
    if (argc < 2) return usage_error("a subcommand is missing", config_help);
    const std::string_view sub = argv[1];
    if (is_help(sub)) return print_help(config_help);
    // The shift makes the subcommand argv[0], which is why the parsing loops start at 1.
    if (sub == "write") return run_write(argc - 1, argv + 1);
    if (sub == "show") return run_show(argc - 1, argv + 1);
    return usage_error(("unknown subcommand '" + std::string(sub) + "'").c_str(), config_help);
}

}  // namespace staffomat::tools
