#pragma once
// The run's log file: one line per message, stamped with the local time,
// opened and closed for every line, with one backup generation. Several
// processes may write one log at the same time.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace staffomat {

// Set once at start-up by log_set_paths; every log line uses them.
extern std::string g_log_path;
extern std::string g_backup_path;

// A log file whose end lies beyond this position is moved to the backup
// before the next line is written.
constexpr long log_rotation_threshold = 5'000'000;

constexpr std::string_view log_default_dir = "../zentavola_php/log";

// The folder of the log files: STAFFOMAT_LOG_DIR when it is set and not
// empty, else the default relative to the working directory.
std::string log_dir();

// "<dir>/staffomat_<schema>.log" and ".bak".
void log_set_paths(std::string_view schema);

// The log file opened for appending and locked against the other runs that
// write it, rotated first when it has grown beyond the threshold; a file
// descriptor to write one line to and close, or -1 when it cannot be opened.
int log_open();

// Appends "<yyyy-mm-dd hh:mm:ss>  <message>\n". The message is written as
// given; failures are silent.
void log_write(const char* message);

// How many lines the run has asked to log so far, written or not. The
// optimisation compares it before and after a search: a search that logged
// nothing met no failure.
std::uint64_t log_line_count();

// A function that gives a line to write just before the next line, or an
// empty text for none. The database layer installs one: the reason of a
// failed statement goes before the line that reports its status.
using LogPrelude = std::string (*)();
// Installs it (nullptr: none).
void log_set_prelude(LogPrelude prelude);

// Formats the message printf-style, then writes it with log_write. Control
// characters in the texts and characters that enter it (%s, %c) are written
// out (\n, \r, \t, \xNN), so that no value can start a line of its own;
// the format's own line breaks stay.
void log_writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace staffomat
