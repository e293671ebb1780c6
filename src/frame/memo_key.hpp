#pragma once
// The key of a record for the run's in-memory lookups: its texts, then its
// numbers, each followed by a separator that no field holds.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace staffomat {

inline std::string memo_key(std::initializer_list<std::string_view> texts,
                            std::initializer_list<int32_t> numbers) {
    std::string key;
    for (std::string_view part : texts) {
        key.append(part);
        key.push_back('\x1f');
    }
    for (int32_t n : numbers) {
        key.append(std::to_string(n));
        key.push_back('\x1f');
    }
    return key;
}

}  // namespace staffomat
