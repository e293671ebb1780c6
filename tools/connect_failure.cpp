/*
 * Turns a database status code into a short phrase by searching a fixed table, with a general
 * phrase for any code the table does not hold.
 */
#include "connect_failure.hpp"

#include "db/client.hpp"

namespace staffomat::tools {

std::string connect_failure(int32_t status) {
    struct Entry {
        int32_t status;
        const char* text;
    };
    // Each text is a clause without a capital or full stop; a new entry should keep that form.
    static const Entry table[] = {
        {db::RC_LOGON_DENIED, "the login or password was refused"},
        {db::RC_BAD_CONNECT,
         "it cannot be opened (no such file, host or database, or not a connect string)"},
        {db::RC_BAD_SCHEMA, "the schema name is refused (1 to 20 letters, digits, _ $ #)"},
        {db::RC_NO_SUCH_SCHEMA, "the schema does not exist"},
        {db::RC_NOT_CONNECTED, "the database cannot be reached"},
    };
    for (const auto& e : table)
        if (e.status == status) return e.text;
    return "the database reported an error";
}

}  // namespace staffomat::tools
