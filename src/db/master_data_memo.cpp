#include "db/master_data_memo.hpp"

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

void MasterDataMemo::forget_current(std::string_view key_prefix) {
    MasterDataMemo* memo = current();
    if (memo == nullptr) return;
    std::erase_if(memo->answers_,
                  [&](const auto& answer) { return answer.first.starts_with(key_prefix); });
}

}  // namespace staffomat::db
