#include "db/pg_functions.hpp"

#include <soci/postgresql/soci-postgresql.h>

#include <utility>
#include <vector>

#include "db/client.hpp"
#include "frame/blowfish_format.hpp"

namespace staffomat::db::pg {

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

PGconn* handle(soci::session& sql) {
    return static_cast<soci::postgresql_session_backend*>(sql.get_backend())->conn_;
}

// The settings the string names, as libpq itself reads them.
Settings parse_conninfo(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (options == nullptr) {
        // libpq's message quotes the string, and the string may hold a password.
        PQfreemem(error);
        throw soci::soci_error("the connect string is not a libpq connection string");
    }
    Settings settings;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) continue;
        settings.emplace_back(o->keyword, o->val);
        // The string may carry a password; libpq frees without clearing.
        clear_secret(o->val, std::char_traits<char>::length(o->val));
    }
    PQconninfoFree(options);
    return settings;
}

void put(Settings& settings, std::string_view keyword, std::string_view value) {
    if (value.empty()) return;
    for (auto& [k, v] : settings) {
        if (k == keyword) {
            v = value;
            return;
        }
    }
    settings.emplace_back(keyword, value);
}

// Appends every byte but the unreserved characters of RFC 3986 as %XX.
void append_percent_encoded(std::string& out, std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char ch : value) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
}

// SOCI 4.0 takes the connection string apart at blanks and knows only
// double quotes, then glues the pieces together again: a quoted libpq value
// with a blank or a tab in it reaches libpq broken. The URI form of the
// same settings has no blank and no quote anywhere, so it passes unchanged,
// and the percent-encoding keeps every value inside its own parameter. The
// text is reserved at its largest size up front: a buffer given back while
// it grows would keep a copy of the password.
std::string as_uri(const Settings& settings) {
    if (settings.empty()) return {};  // libpq's defaults (PGHOST, PGUSER, ...)
    std::size_t size = 16;
    for (const auto& [k, v] : settings) size += k.size() + 2 + 3 * v.size();
    std::string uri;
    uri.reserve(size);
    uri += "postgresql://?";
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (i > 0) uri.push_back('&');
        uri += settings[i].first;
        uri.push_back('=');
        append_percent_encoded(uri, settings[i].second);
    }
    return uri;
}

// Clears our copies of the connection settings (the password among them)
// when the session stands or failed to.
class SettingsWiper {
  public:
    SettingsWiper(Settings& settings, std::string& uri) : settings_(settings), uri_(uri) {}
    SettingsWiper(const SettingsWiper&) = delete;
    SettingsWiper& operator=(const SettingsWiper&) = delete;
    ~SettingsWiper() {
        for (auto& setting : settings_) clear_secret(setting.second);
        clear_secret(uri_);
    }

  private:
    Settings& settings_;
    std::string& uri_;
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

std::unique_ptr<soci::session> open_session(const std::string& conninfo, std::string_view login,
                                            std::string_view password) {
    Settings settings = parse_conninfo(conninfo);
    put(settings, "user", login);
    put(settings, "password", password);
    std::string uri = as_uri(settings);
    const SettingsWiper wiper(settings, uri);
    return std::make_unique<soci::session>(soci::postgresql, uri);
}

int32_t open_failure_status(const std::exception& e) {
    const std::string_view msg = e.what();
    // The server's answers to a wrong password or an unknown role (password,
    // md5, scram, peer, ident), and libpq's when the server asks for a
    // password and none was given.
    const bool refused = contains(msg, "authentication failed") ||
                         contains(msg, "no password supplied") ||
                         (contains(msg, "role \"") && contains(msg, "does not exist"));
    return refused ? RC_LOGON_DENIED : RC_BAD_CONNECT;
}

void exec(soci::session& sql, const std::string& statements) {
    PGresult* res = PQexec(handle(sql), statements.c_str());
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        PQclear(res);
        return;
    }
    std::string msg = PQerrorMessage(handle(sql));
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    std::string code = state ? state : "08006";
    if (res) PQclear(res);
    throw soci::postgresql_soci_error(msg, code.c_str());
}

bool in_transaction(soci::session& sql) {
    return PQtransactionStatus(handle(sql)) != PQTRANS_IDLE;
}

bool connection_lost(soci::session& sql) {
    return PQstatus(handle(sql)) == CONNECTION_BAD;
}

std::string conninfo_quote(const std::string& value) {
    std::string out = "'";
    for (char ch : value) {
        if (ch == '\'' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('\'');
    return out;
}

}  // namespace staffomat::db::pg
