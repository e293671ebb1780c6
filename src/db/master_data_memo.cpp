#include "db/master_data_memo.hpp"

#include <algorithm>
#include <iterator>

#include "db/dialect.hpp"
#include "frame/memo_key.hpp"

namespace staffomat::db {

const MasterDataMemo::Answer* MasterDataMemo::find(const std::string& key) const {
    const auto it = answers_.find(key);
    return it == answers_.end() ? nullptr : &it->second;
}

void MasterDataMemo::keep(std::string key, int32_t status, std::any value) {
    answers_.insert_or_assign(std::move(key), Answer{status, std::move(value)});
}

std::string PlanGroupPersons::bind(soci::statement& st, const Dialect& d, Placeholders& ph) {
    const std::string group = ph.next();
    const std::string last = ph.next();
    const std::string first = ph.next();
    for (TextIn* t : {&plg, &to, &from}) use_text(st, *t);
    return "select distinct PbvPnr as pnr from Qnd710Pbv, Qnd712Pgz where PgzPlg = " + group +
           " and PbvEso = PgzEso and PbvEsa = PgzEsa and PbvGvo <= " + d.date_in(last) +
           " and (PbvGbi >= " + d.date_in(first) + " or PbvGbi is null)";
}

void PlanGroupPersons::set(const MasterDataMemo& memo) {
    plg.set(memo.plan_group());
    from.set(memo.from());
    to.set(memo.to());
}

void MasterDataMemo::set_period(std::string_view from, std::string_view to) {
    if (from == from_ && to == to_) return;
    from_ = from;
    to_ = to;
    const std::string prefix = memo_key({person_rows::daily_messages}, {});
    std::erase_if(answers_, [&](const auto& answer) { return answer.first.starts_with(prefix); });
    preloaded_.erase(std::string(person_rows::daily_messages));
}

void MasterDataMemo::forget_current_but_person_rows() {
    MasterDataMemo* memo = current();
    if (memo == nullptr) return;
    const std::string_view kept[] = {person_rows::assignments, person_rows::places,
                                     person_rows::qualifications, person_rows::daily_messages};
    const auto is_kept = [&](std::string_view key) {
        return std::any_of(std::begin(kept), std::end(kept), [&](std::string_view what) {
            return key.starts_with(memo_key({what}, {}));
        });
    };
    // Every kind read for all persons at once is one of these: its rows stay.
    std::erase_if(memo->answers_, [&](const auto& answer) { return !is_kept(answer.first); });
}

void MasterDataMemo::forget_current(std::string_view key_prefix) {
    MasterDataMemo* memo = current();
    if (memo == nullptr) return;
    std::erase_if(memo->answers_,
                  [&](const auto& answer) { return answer.first.starts_with(key_prefix); });
}

}  // namespace staffomat::db
