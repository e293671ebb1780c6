#include "db/master_data_memo.hpp"

#include <algorithm>
#include <iterator>

#include "frame/memo_key.hpp"

namespace staffomat::db {

const MasterDataMemo::Answer* MasterDataMemo::find(const std::string& key) const {
    const auto it = answers_.find(key);
    return it == answers_.end() ? nullptr : &it->second;
}

void MasterDataMemo::keep(std::string key, int32_t status, std::any value) {
    answers_.insert_or_assign(std::move(key), Answer{status, std::move(value)});
}

void MasterDataMemo::forget_current() {
    if (MasterDataMemo* memo = current()) memo->forget();
}

void MasterDataMemo::forget_current_but_person_rows() {
    MasterDataMemo* memo = current();
    if (memo == nullptr) return;
    const std::string kept[] = {memo_key({person_rows::assignments}, {}),
                                memo_key({person_rows::places}, {}),
                                memo_key({person_rows::qualifications}, {})};
    std::erase_if(memo->answers_, [&](const auto& answer) {
        return std::none_of(std::begin(kept), std::end(kept), [&](const std::string& prefix) {
            return answer.first.starts_with(prefix);
        });
    });
}

void MasterDataMemo::forget_current(std::string_view key_prefix) {
    MasterDataMemo* memo = current();
    if (memo == nullptr) return;
    std::erase_if(memo->answers_,
                  [&](const auto& answer) { return answer.first.starts_with(key_prefix); });
}

}  // namespace staffomat::db
