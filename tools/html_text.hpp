#pragma once
// Text for HTML pages: every value from the database goes through here
// before it reaches a page, and every key that becomes part of an id or a
// file name goes through safe_token.

#include <string>
#include <string_view>

namespace staffomat::tools {

// Appends text escaped for element content and quoted attribute values:
// & < > " ' become entities. Bytes that are not valid UTF-8 and control
// characters other than tab, line feed and carriage return become U+FFFD,
// so that a stray byte from the database cannot break the page's encoding.
void append_escaped(std::string& out, std::string_view text);
std::string html_escape(std::string_view text);

// A token made of ASCII letters, digits and '_' only: every other byte
// (also '_' itself) becomes "_" and two upper-case hex digits. Different
// texts give different tokens, and '-' never occurs in one, so keys joined
// with '-' turn into element ids and file names that nothing can break out
// of and no two keys share.
std::string safe_token(std::string_view text);

}  // namespace staffomat::tools
