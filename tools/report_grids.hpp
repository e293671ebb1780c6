#pragma once
// The grids of the plan report: per place and kind the coverage of the
// requirement bands by day and the roster of the persons by day.

#include "report_data.hpp"
#include "report_page.hpp"

namespace staffomat::tools {

void write_coverage(Page& p, const ReportData& data);
void write_roster(Page& p, const ReportData& data);

}  // namespace staffomat::tools
