#pragma once
// Every cursor of the process in one list. The cursors of the table units
// live as long as the process, while sessions come and go (tests, the admin
// tool): when the session changes, every cursor is closed, so a read of a
// cursor opened on the session before fails like a read of one never opened.

namespace staffomat::db {

// Closes every cursor of the process (db_connect and db_disconnect call it).
void close_all_cursors();

// A member of each cursor: keeps the cursor in the list for its lifetime.
class CursorRegistration {
  public:
    using Close = void (*)(void* cursor);
    CursorRegistration(void* cursor, Close close);
    ~CursorRegistration();
    CursorRegistration(const CursorRegistration&) = delete;
    CursorRegistration& operator=(const CursorRegistration&) = delete;

    void close_cursor() const { close_(cursor_); }

  private:
    void* cursor_;
    Close close_;
};

}  // namespace staffomat::db
