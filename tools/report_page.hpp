#pragma once
// What the sections of the plan report share: the page under construction
// (raw markup and escaped values), the ids that links point to, the day
// columns of the grids and the meanings of error numbers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html_text.hpp"
#include "plan/error_numbers.hpp"
#include "report_data.hpp"

namespace staffomat::tools {

// The page under construction: raw markup and escaped values.
struct Page {
    std::string out;
    Page& raw(std::string_view s) {
        out.append(s);
        return *this;
    }
    Page& text(std::string_view s) {
        append_escaped(out, s);
        return *this;
    }
    Page& num(long n) {
        out += std::to_string(n);
        return *this;
    }
};

// Counts of staffing sums by the sign of their factor.
struct ClassCounts {
    long under = 0, exact = 0, over = 0;
    void add(int32_t fkt) { (fkt < 0 ? under : fkt > 0 ? over : exact) += 1; }
    long total() const { return under + exact + over; }
};

// The entry of an error number in the table, or nullptr; its name, or a
// note that the planner does not write it.
const ErrorNumber* error_entry(int32_t number);
std::string error_name(int32_t number);

// A proposal's check result in words: "fits" when no check failed, else
// the rule that failed and why, as the move to the proposed band sees it.
// A proposal keeps one number: of several failed checks the last in the
// order working-time frame, qualification, working-time limit, rest time,
// overlap.
struct ProposalCheck {
    std::string rule;  // "fits", "overlap", ...
    std::string why;   // one sentence
};
ProposalCheck proposal_check(int32_t fnr);

// "F 06:00–14:00"
std::string band_text(const std::string& bsz, int32_t szv, int32_t szb);
// "3 rows", "1 row"
std::string counted(std::size_t n, const char* noun);
bool in_period(const ReportData& data, const std::string& date);

// Element ids: a place and kind, a roster cell, a coverage cell.
std::string unit_token(const std::string& eso, const std::string& esa);
std::string roster_id(const std::string& eso, const std::string& esa, const std::string& pnr,
                      const std::string& date);
std::string coverage_id(const BandKey& k);

// A run of at most four weeks of the period's days (indexes into data.days,
// last one excluded): a grid holds one, so that each fits an A4 landscape
// page when printed; longer periods get more grids, one below the other.
struct DayBlock {
    std::size_t first = 0, last = 0;
};
std::vector<DayBlock> day_blocks(const ReportData& data);

// Opens a grid of a place and kind for one block of days inside its own
// scroll box: the columns of the days (weekends and holidays marked), the
// head row with the given label cells and the day heads. A caption names
// the block's days when the period needs more than one.
void open_grid(Page& p, const ReportData& data, const ReportUnit& u, const char* cls,
               DayBlock block, std::string_view label_heads, int label_columns);
void close_grid(Page& p);

// Persons a band has in fact: staffed ones with a whole-day code do not
// count, those with half-day codes only in pairs (as the staffing factor
// counts them, open proposals left out).
int32_t effective_staffing(const BandSum& s);
// Below the minimum with the open proposals counted, as the factor says
// (the grids' ▼▼): what accepting the proposals would not mend.
bool below_minimum(const BandSum& s);
// The persons the band lacks to its minimum, open proposals counted.
int32_t persons_missing(const BandSum& s);
// "ST1 Ward 1 · PFL Nursing"
std::string unit_title(const ReportUnit& u);

}  // namespace staffomat::tools
