#include "db/master_data_memo.hpp"

#include "db/dialect.hpp"
#include "frame/memo_key.hpp"

namespace staffomat::db {

namespace {

// Whether the key is one of a person's own rows: its first field names the kind.
bool is_person_rows_key(std::string_view key) {
    const std::string_view kind = key.substr(0, key.find('\x1f'));
    return kind.size() < key.size() &&
           (kind == person_rows::assignments || kind == person_rows::places ||
            kind == person_rows::qualifications || kind == person_rows::daily_messages);
}

}  // namespace

MasterDataMemo::Answers& MasterDataMemo::answers_for(std::string_view key) {
    return is_person_rows_key(key) ? person_answers_ : answers_;
}

const MasterDataMemo::Answers& MasterDataMemo::answers_for(std::string_view key) const {
    return is_person_rows_key(key) ? person_answers_ : answers_;
}

const MasterDataMemo::Answer* MasterDataMemo::find(const std::string& key) const {
    const Answers& answers = answers_for(key);
    const auto it = answers.find(key);
    return it == answers.end() ? nullptr : &it->second;
}

void MasterDataMemo::keep(std::string key, int32_t status, std::any value) {
    Answers& answers = answers_for(key);
    answers.insert_or_assign(std::move(key), Answer{status, std::move(value)});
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
    std::erase_if(person_answers_,
                  [&](const auto& answer) { return answer.first.starts_with(prefix); });
    preloaded_.erase(std::string(person_rows::daily_messages));
}

void MasterDataMemo::forget_current_but_person_rows() {
    MasterDataMemo* memo = current();
    // Every kind read for all persons at once is one of the persons' own
    // rows: its mark in preloaded_ stays with them.
    if (memo != nullptr) memo->answers_.clear();
}

void MasterDataMemo::forget_current(std::string_view key_prefix) {
    MasterDataMemo* memo = current();
    if (memo == nullptr) return;
    const auto begins_so = [&](const auto& answer) { return answer.first.starts_with(key_prefix); };
    std::erase_if(memo->answers_, begins_so);
    // A prefix with a whole first field that names no person's rows matches none of them.
    if (is_person_rows_key(key_prefix) || key_prefix.find('\x1f') == std::string_view::npos)
        std::erase_if(memo->person_answers_, begins_so);
}

}  // namespace staffomat::db
