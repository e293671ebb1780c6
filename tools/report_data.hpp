#pragma once
// What the plan report shows, read from the database with a few set-based
// statements (one per table, never one per cell): the plan group and its
// stamps, the days of the period with their day types, the places and kinds,
// the staffing sums with the open proposals leaving and entering each band,
// the plan rows and daily messages of the persons, the error rows and the
// proposals.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/client.hpp"

namespace staffomat::tools {

struct ReportGroup {
    std::string plg, text, calendar;
    int horizon_weeks = 0;
    std::string created, creator;       // PlgDat, PlgErf ('yyyymmddHHMMSS')
    std::string planned, planner;       // PlgPdt, PlgPlr: the last planning
    std::string run_start, run_user;    // PlgBeg, PlgUsr: the last run's start, a live mark
    bool has_optimise_columns = false;  // PlgOpt and PlgOpl exist (newer databases)
    int optimise = 0, level = 0;        // PlgOpt, PlgOpl
    std::string optimised, optimiser;   // latest trace of an optimisation in the period
};

struct ReportDay {
    std::string date;      // 'yyyymmdd'
    int weekday = 0;       // 1 = Monday .. 7 = Sunday
    std::string day_type;  // the plan day type the requirements use; empty: not in the calendar
    bool weekend = false;
    bool holiday = false;
};

// A place and kind of deployment of the plan group.
struct ReportUnit {
    std::string eso, esa, place_text, kind_text;
    std::vector<std::string> persons;  // byte order
};

// A band on one day: its staffing sum.
struct BandKey {
    std::string eso, esa, date;
    int32_t szv = 0, asw = 0;
    auto tie() const { return std::tie(eso, esa, date, szv, asw); }
    bool operator<(const BandKey& o) const { return tie() < o.tie(); }
};

struct BandSum {
    BandKey key;
    int32_t szb = 0;
    std::string bsz, ttp;
    int32_t sol = 0, min = 0, max = 0, ist = 0, htg = 0, htv = 0, htn = 0, fkt = 0;
    int32_t leaving = 0, entering = 0;              // open optimisation proposals
    int32_t leaving_clean = 0, entering_clean = 0;  // of them: no failed check
};

// One plan row of a person.
struct Staffing {
    std::string pnr, date, eso, esa, bsz, sts;
    int32_t szv = 0, szb = 0, asw = 0, fnr = 0;
    std::string codes[3];  // whole day, morning, afternoon ("" when blank)
    bool active = true;
};

// One daily message of a person (absence codes).
struct DailyMessage {
    std::string pnr, date;
    std::string codes[3];
};

struct ErrorRow {
    std::string kng, pnr, eso, esa, knz, date, user, stamp;
    int32_t fnr = 0, lfn = 0, ztv = 0, ztb = 0;
};

struct Proposal {
    std::string key, pnr, date, plg, stamp;
    std::string eso, esa, bsz;  // the band the person leaves
    int32_t szv = 0, szb = 0, asw = 0;
    std::string oso, osa, osz;  // the band the person would enter
    int32_t osv = 0, osb = 0, osw = 0;
    int32_t fnr = 0;  // BdkFnr: the failed check's error number, 0 when none failed
    bool clean() const { return fnr == 0; }
};

struct ReportData {
    ReportGroup group;
    std::string from, to, place;  // period 'yyyymmdd'; place: empty = all
    std::vector<ReportDay> days;
    std::vector<ReportUnit> units;
    std::vector<BandSum> sums;        // by place, kind, band start, type, day
    std::vector<Staffing> staffings;  // every plan row, active or not
    std::vector<DailyMessage> messages;
    std::vector<ErrorRow> errors;
    std::vector<Proposal> proposals;  // of the plan group (and place)
    long plan_rows = 0;
};

// Reads the plan group; RC_NO_DATA when it does not exist. Tolerates a
// plan-group table without PlgOpt and PlgOpl.
int32_t read_group(db::Connection& c, const std::string& plg, ReportGroup& out);

// The first and last day of the plan group's staffing sums; RC_NO_DATA without any.
int32_t read_sum_period(db::Connection& c, const std::string& plg, std::string& from,
                        std::string& to);

// Whether the place belongs to the plan group (a plan-group assignment names it).
bool place_of_group(db::Connection& c, const std::string& plg, const std::string& eso);

// Everything else of the period (group, from, to and place set in data).
void read_report(db::Connection& c, ReportData& data);

}  // namespace staffomat::tools
