#include "db/cursor_registry.hpp"

#include <algorithm>
#include <vector>

namespace staffomat::db {

namespace {

// Built by the first cursor that registers, so it outlives every cursor,
// including those defined at namespace scope in other units.
std::vector<const CursorRegistration*>& registrations() {
    static std::vector<const CursorRegistration*> list;
    return list;
}

}  // namespace

CursorRegistration::CursorRegistration(void* cursor, Close close) : cursor_(cursor), close_(close) {
    registrations().push_back(this);
}

CursorRegistration::~CursorRegistration() {
    auto& list = registrations();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void close_all_cursors() {
    for (const CursorRegistration* r : registrations()) r->close_cursor();
}

}  // namespace staffomat::db
