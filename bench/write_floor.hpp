#pragma once
// Two floors for the planner's time: the rows it left in the four generated
// tables written again into empty clones of those tables (same columns, keys
// and indexes), once as fast as the backend takes them and once in the
// system's own write pattern.

#include "db/dialect.hpp"

namespace staffomat::bench {

struct FloorResult {
    long rows = 0;
    double bulk_s = 0.0;     // one prepared insert per table, one transaction
    double pattern_s = 0.0;  // one insert per row through db::write: savepoint, insert, commit
};

// On the run's session (db_connect). Only the inserts and the commits are
// timed; the rows are read from the source tables in chunks between them,
// so that memory stays small whatever the size. The clones are dropped at
// the end. Throws on a failure.
FloorResult measure_floors(db::Backend backend);

}  // namespace staffomat::bench
