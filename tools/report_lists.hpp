#pragma once
// The lists of the plan report: the error rows by number with their
// meanings and links to the cells, and the open proposals.

#include "report_data.hpp"
#include "report_page.hpp"

namespace staffomat::tools {

// The bands below their minimum with the persons they lack, then the error
// numbers to act on; each line leads to its cell or group.
void write_needs_action(Page& p, const ReportData& data);
void write_errors(Page& p, const ReportData& data);
void write_proposals(Page& p, const ReportData& data);

}  // namespace staffomat::tools
