#pragma once
// The columns of a proposal row (Qnd735Bdk) in the order its insert names
// them, for a statement that writes a proposal together with other rows.

#include <vector>

#include "db/plandata.hpp"

namespace staffomat::db {

const std::vector<RowColumn<Proposal>>& proposal_columns();

}  // namespace staffomat::db
