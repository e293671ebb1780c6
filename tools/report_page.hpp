#pragma once
// What the sections of the plan report share: the page under construction
// (raw markup and escaped values), the ids that links point to, the day
// columns of the grids and the meanings of error numbers.

#include <cstdint>
#include <string>
#include <string_view>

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

// The grids' columns of days (weekends and holidays marked) and their heads.
void day_columns(Page& p, const ReportData& data, int label_columns);
void day_heads(Page& p, const ReportData& data);
// "ST1 Ward 1 · PFL Nursing"
std::string unit_title(const ReportUnit& u);

}  // namespace staffomat::tools
