/*
 * Gives the first reason why a text is no plan-group key.
 */
#include "plan_group_key.hpp"

namespace staffomat::tools {

std::string key_problem(const std::string& key) {
    if (key.empty()) return "an empty name";
    if (key.rfind("00000", 0) == 0) return "00000 means every plan group to the planner";
    std::size_t chars = 0;
    for (const char ch : key) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte == 0x7F) return "a blank or control character in it";
        // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) add 0, so "Köln1" has
        // 6 bytes but 5 characters.
        chars += (byte & 0xC0) != 0x80 ? 1 : 0;
    }
    if (chars > 5) return "longer than 5 characters";
    return {};
}

}  // namespace staffomat::tools
