#pragma once
// What the status of a failed connect means, in the words the admin tool's
// messages use.

#include <cstdint>
#include <string>

namespace staffomat::tools {

// "the login or password was refused" for RC_LOGON_DENIED, and so on; a
// status without a connect meaning reads as a database error.
std::string connect_failure(int32_t status);

}  // namespace staffomat::tools
