/*
 * Opens a database for one admin command, runs the command's callback on the connection and closes
 * it again, turning failures into a line on stderr and an exit status. The failure text is put
 * together from parsed pieces of the connect string, so it can name the database without echoing
 * the string. The logon is taken by value and wiped on the way out; the connect string has to
 * outlive the connect attempt because the failure message still needs it.
 */
#include "admin_session.hpp"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "connect_failure.hpp"
#include "db/session.hpp"
#include "frame/blowfish_format.hpp"
#include "schema_init.hpp"

namespace staffomat::tools {

namespace {

// The settings of a libpq connection string that may be shown: never the
// password, nor a database name that is itself a connection string.
std::map<std::string, std::string> shown_pg_settings(const std::string& conninfo) {
    std::map<std::string, std::string> out;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    // libpq's message quotes the string, which may hold a password.
    PQfreemem(error);
    // A string libpq cannot parse yields an empty map, and the message then names just "PostgreSQL
    // database" and the schema.
    if (options == nullptr) return out;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        // libpq leaves the value null for keywords the string does not set.
        if (o->val == nullptr) continue;
        const std::string keyword = o->keyword;
        const std::string value = o->val;
        const bool shown = keyword == "host" || keyword == "hostaddr" || keyword == "port" ||
                           keyword == "user" ||
                           (keyword == "dbname" && value.find('=') == std::string::npos &&
                            value.find("://") == std::string::npos);
        if (shown && !value.empty()) out[keyword] = value;
        clear_secret(o->val, std::char_traits<char>::length(o->val));
    }
    PQconninfoFree(options);
    return out;
}

// For "host=db1 port=5432 dbname=plan user=planer" and schema planung this gives "PostgreSQL
// database plan on db1:5432 as planer, schema planung". With a port but no host it says "on the
// default host:5432".
std::string pg_database_name(const std::string& params, std::string_view schema) {
    auto s = shown_pg_settings(params);
    std::string name = "PostgreSQL database";
    if (s.count("dbname")) name += " " + s["dbname"];
    // A missing hostaddr is read as an empty string through operator[], which the next test takes
    // as no host given.
    const std::string host = s.count("host") ? s["host"] : s["hostaddr"];
    if (!host.empty() || s.count("port"))
        name += " on " + (host.empty() ? "the default host" : host) +
                (s.count("port") ? ":" + s["port"] : "");
    if (s.count("user")) name += " as " + s["user"];
    return name + ", schema " + std::string(schema);
}

}  // namespace

AdminLogon logon_from_environment(std::string connect, std::string schema, std::string login) {
    const char* password = std::getenv("PGPASSWORD");
    return {std::move(connect), std::move(schema), std::move(login), password ? password : ""};
}

std::string database_name(std::string_view connect, std::string_view schema) {
    ConnectString cs;
    if (!parse_connect(connect, cs)) {
        // Only the part before "://" is quoted, since what follows may hold a password; without
        // that separator nothing of the string is quoted.
        const auto sep = connect.find("://");
        if (sep == std::string_view::npos)
            return "a database (the connect string has no backend://)";
        return "a database of the unknown backend '" + std::string(connect.substr(0, sep)) + "'";
    }
    if (cs.backend == "postgresql") return pg_database_name(cs.params, schema);
    // A backend that parses and is not postgresql is described as SQLite.
    const std::string file = sqlite_db_file(cs.params);
    return "SQLite database " + (file.empty() ? std::string("(no file named)") : file);
}

namespace {

// Why the connect failed, in words; a SQLite file that is not there says so.
std::string connect_reason(std::string_view connect, int32_t status) {
    ConnectString cs;
    // The hint about a missing file needs this one status, a parsable string and the SQLite
    // backend; other cases fall through to the general text for the status.
    if (status == db::RC_BAD_CONNECT && parse_connect(connect, cs) && cs.backend == "sqlite3") {
        const std::string file = sqlite_db_file(cs.params);
        std::error_code ec;
        if (!file.empty() && !std::filesystem::exists(file, ec))
            return "the file does not exist ('staffomat-admin db init' creates it)";
    }
    return connect_failure(status);
}

}  // namespace

std::string connect_message(std::string_view connect, std::string_view schema, int32_t status) {
    return "cannot connect to " + database_name(connect, schema) + ": " +
           connect_reason(connect, status) + " (status " + std::to_string(status) + ")";
}

int with_database(std::string_view command, AdminLogon logon,
                  const std::function<int(db::Connection&)>& work, bool* connected) {
    // A PostgreSQL connect string may carry a password too.
    struct Wiper {
        // Holds a reference, so the destructor wipes the function's own logon on each return and
        // also when an exception passes through.
        AdminLogon& logon;
        ~Wiper() {
            clear_secret(logon.password);
            clear_secret(logon.connect);
        }
    } wiper{logon};
    if (connected != nullptr) *connected = false;
    const int32_t rc = db_connect(logon.login, logon.password, logon.connect, logon.schema);
    // The password has served its purpose once db_connect returns, so it does not stay in memory
    // while work runs.
    clear_secret(logon.password);
    const std::string prefix = "staffomat-admin " + std::string(command) + ": ";
    if (rc != 0) {
        std::fprintf(stderr, "%s%s\n", prefix.c_str(),
                     connect_message(logon.connect, logon.schema, rc).c_str());
        return 1;
    }
    if (connected != nullptr) *connected = true;
    // Stays 1 when work throws, and since the exception is caught here, db_disconnect below still
    // runs.
    int status = 1;
    try {
        status = work(*db::connection());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s%s\n", prefix.c_str(), e.what());
    }
    db_disconnect();
    return status;
}

}  // namespace staffomat::tools
