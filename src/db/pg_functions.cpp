#include "db/pg_functions.hpp"

#include <soci/postgresql/soci-postgresql.h>

namespace staffomat::db::pg {

namespace {

PGconn* handle(soci::session& sql) {
    return static_cast<soci::postgresql_session_backend*>(sql.get_backend())->conn_;
}

}  // namespace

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
