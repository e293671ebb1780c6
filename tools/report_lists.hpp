#pragma once
// The lists of the plan report: the error rows by number with their
// meanings and links to the cells, and the open proposals.

#include "report_data.hpp"
#include "report_page.hpp"

namespace staffomat::tools {

void write_errors(Page& p, const ReportData& data);
void write_proposals(Page& p, const ReportData& data);

}  // namespace staffomat::tools
