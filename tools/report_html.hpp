#pragma once
// The plan report as one self-contained HTML page: header with the plan
// group's stamps and counts, coverage grids (bands by days, coloured by the
// staffing factor), rosters (persons by days), errors by number and the
// proposals. Every value from the database is escaped; the page's content
// security policy lets only its own style sheet and script run and lets no
// request leave the page.

#include <cstdint>
#include <string>

#include "report_data.hpp"

namespace staffomat::tools {

// The class of a staffing factor as the grids show it: name is "under",
// "exact" or "over" (the sign of the factor), level the intensity class
// (u3 below the minimum, u2 and u1 under-staffed by more or less than a
// third, e exact, o1 over-staffed within the maximum, o2 above it), sign
// the symbol that says the same without colour.
struct FactorClass {
    const char* name;
    const char* level;
    const char* sign;
};
FactorClass factor_class(int32_t factor);

// Minutes after midnight as "hh:mm" (1440 is "24:00").
std::string clock_text(int32_t minutes);
// 'yyyymmdd' as 'yyyy-mm-dd'; 'yyyymmddHHMMSS' as 'yyyy-mm-dd HH:MM:SS';
// anything else as it is.
std::string day_text(const std::string& yyyymmdd);
std::string stamp_text(const std::string& stamp);

// The factor the band would have without any open proposal (as planned).
int32_t factor_as_planned(const BandSum& sum);

// The value of a content security policy source for a text: 'sha256-...'.
std::string csp_hash(std::string_view text);

// The whole page; written_at is the time the report is written, shown in the header.
std::string render_report(const ReportData& data, const std::string& written_at);

}  // namespace staffomat::tools
