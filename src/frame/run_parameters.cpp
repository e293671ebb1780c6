#include "frame/run_parameters.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "frame/clock.hpp"
#include "frame/utf8.hpp"

namespace staffomat {

RunParameters g_run_parameters;

namespace {

constexpr std::string_view all_keys = "00000";
constexpr std::string_view no_date = "00000000";

// A run parameter as UTF-8 (see utf8_from_text), so that every value the
// run writes can be written; std::nullopt for a missing position.
std::optional<std::string> argument(int argc, char** argv, int position) {
    if (position >= argc || argv == nullptr || argv[position] == nullptr) return std::nullopt;
    return utf8_from_text(argv[position]);
}

// A missing position leaves its field empty.
template <std::size_t N>
void copy_argument(const std::optional<std::string>& arg, Text<N>& field) {
    if (arg) field = *arg;
}

// Plan group, place and kind: "00000" at the start means all, anything else
// is a key of up to five characters ending before a blank. The zeros are
// ASCII, so comparing the first five bytes compares the first five characters.
template <std::size_t N>
void read_key(const std::optional<std::string>& arg, Text<N>& field) {
    if (!arg || arg->starts_with(all_keys)) return;
    field = *arg;
    field.cut_at_blank();
}

int32_t optimisation_mode(const std::optional<std::string>& arg) {
    if (!arg) return 0;
    for (const OptimisationWord& w : optimisation_words) {
        if (w.word == *arg) return w.mode;
    }
    return 0;
}

// "00000000" or a day of the calendar, 'yyyymmdd'.
bool date_ok(std::string_view date) {
    return date == no_date || shift_day(date, 0).has_value();
}

// A date text sorts before a day unless it is the "00000000" placeholder.
// The fields hold at most 8 characters, so the whole text is compared.
bool lies_before(std::string_view date, std::string_view day) {
    return date < day && date != no_date;
}

}  // namespace

void read_run_parameters(int argc, char** argv, RunParameters& parameter, std::time_t now) {
    parameter = RunParameters{};
    copy_argument(argument(argc, argv, 2), parameter.Usr);
    copy_argument(argument(argc, argv, 3), parameter.plan_begin);
    copy_argument(argument(argc, argv, 4), parameter.plan_end);
    copy_argument(argument(argc, argv, 5), parameter.plan_kind);
    copy_argument(argument(argc, argv, 6), parameter.Jbd);
    copy_argument(argument(argc, argv, 7), parameter.Jbk);
    read_key(argument(argc, argv, 8), parameter.Plg);
    read_key(argument(argc, argv, 9), parameter.Eso);
    read_key(argument(argc, argv, 10), parameter.Esa);
    parameter.opt_mode = optimisation_mode(argument(argc, argv, 11));
    parameter.Usr.cut_at_blank();
    parameter.timestamp = local_timestamp(now);
}

void read_run_parameters(int argc, char** argv, RunParameters& parameter) {
    read_run_parameters(argc, argv, parameter, std::time(nullptr));
}

int plan_period_ok(const RunParameters& parameter) {
    const std::string_view today = parameter.timestamp.view().substr(0, 8);
    const std::string_view begin = parameter.plan_begin.view();
    const std::string_view end = parameter.plan_end.view();
    if (!date_ok(begin) || !date_ok(end)) return 0;
    if (lies_before(begin, today)) return 0;
    if (lies_before(end, today)) return 0;
    if (lies_before(end, begin)) return 0;
    return 1;
}

}  // namespace staffomat
