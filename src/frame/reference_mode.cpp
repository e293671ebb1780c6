/*
 * Keeps one process-wide flag, set from the environment or overridden for a scope's lifetime.
 */
#include "frame/reference_mode.hpp"

#include <cstdlib>
#include <cstring>

namespace staffomat {

namespace {

bool g_reference_mode = false;

}  // namespace

bool reference_mode() {
    return g_reference_mode;
}

bool reference_mode_from_text(const char* text) {
    // getenv gives null for an unset variable, which strcmp cannot take.
    return text != nullptr && std::strcmp(text, "1") == 0;
}

void reference_mode_from_environment() {
    g_reference_mode = reference_mode_from_text(std::getenv("STAFFOMAT_REFERENCE_MODE"));
}

ScopedReferenceMode::ScopedReferenceMode(bool on) : previous_(g_reference_mode) {
    g_reference_mode = on;
}

ScopedReferenceMode::~ScopedReferenceMode() {
    // Nested scopes must end innermost first, or a stale value comes back.
    g_reference_mode = previous_;
}

}  // namespace staffomat
