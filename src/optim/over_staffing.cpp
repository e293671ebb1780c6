/*
 * Searches a list of over-staffed bands for one whose persons yield a proposal for the
 * under-staffed band. The three entry points differ in the cursor they pass, which sets the reach,
 * and in their log line; the shared search does the rest and merges what the single bands report
 * into one outcome. With a day given, the list comes through that day's memo.
 */
#include "optim/over_staffing.hpp"

#include "db/status.hpp"
#include "frame/log.hpp"
#include "optim/candidate_reads.hpp"
#include "optim/optimisation_day.hpp"
#include "optim/over_bands.hpp"
#include "optim/restaffing.hpp"

namespace staffomat {

namespace {

// Offers the over-staffed bands one after another to the person check until
// one yields a proposal; rc gets the last read. Whether a statement failed
// on the way the database client tells.
SearchOutcome search_over_bands(const OverCursor& cursor, const RunParameters& copy,
                                const StaffingSum& under, ErrorRow& err, OptimisationDay* day,
                                bool clean_only, int32_t& rc) {
    // The watch starts before the list is read, so that it covers the cursor as well as the person
    // checks.
    const FailureWatch watch;
    // Rows read before a failed read are still offered below; rc keeps the failure. A list
    // answered by the memo brings RC_NO_DATA, like one just read to its end.
    const OverBands::Rows over = OverBands::of(cursor, under, day ? &day->over_bands : nullptr);
    rc = over.rc;
    SearchOutcome out;
    for (const StaffingSum& band : over.rows()) {
        const SearchOutcome tried =
            check_over_band_persons(copy, under, band, err, day, clean_only);
        // The flags add up over the bands: if the first band only passes persons over and the
        // second attempts a proposal, both flags are set at the end.
        out.prepared = out.prepared || tried.prepared;
        out.passed_over = out.passed_over || tried.passed_over;
        out.attempted = out.attempted || tried.attempted;
        out.troubled = out.troubled || tried.troubled;
        if (tried.proposal) {
            out.proposal = true;
            out.rewrite = tried.rewrite;
            // The list was read in full beforehand, so rc still holds the status that ended the
            // reading; a proposal replaces it with 0.
            rc = 0;
            break;
        }
    }
    // Asked after the last band, and independent of rc: a search with a proposal can still be
    // troubled.
    if (watch.failed()) out.troubled = true;
    return out;
}

}  // namespace

// Reach 2: only bands at the same place and of the same kind are offered.
SearchOutcome search_over_bands_of_kind(const RunParameters& copy, StaffingSum under, ErrorRow& err,
                                        OptimisationDay* day, bool clean_only) {
    int32_t rc = 0;
    const SearchOutcome result =
        search_over_bands(over_cursor_of_kind(), copy, under, err, day, clean_only, rc);
    if (db::failed(rc))
        log_writef(
            "-Fehler: Get_UebBszEsa()->Bsm_EsaUebC_Read() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "DAT: %s",
            static_cast<long>(rc), under.BsmPlg.c_str(), under.BsmEso.c_str(), under.BsmEsa.c_str(),
            under.BsmBdt.c_str());
    return result;
}

// Reach 1: the kind does not limit the list, so the log line leaves it out.
SearchOutcome search_over_bands_of_place(const RunParameters& copy, StaffingSum under,
                                         ErrorRow& err, OptimisationDay* day, bool clean_only) {
    int32_t rc = 0;
    const SearchOutcome result =
        search_over_bands(over_cursor_of_place(), copy, under, err, day, clean_only, rc);
    if (db::failed(rc))
        log_writef("-Fehler: Get_UebBszEso()->Bsm_EsoUebC_Read() RC: %ld! PLG: %s ESO: %s DAT: %s",
                   static_cast<long>(rc), under.BsmPlg.c_str(), under.BsmEso.c_str(),
                   under.BsmBdt.c_str());
    return result;
}

// Reach 0: every place and kind of the plan group is offered, so the log line names only group and
// day.
SearchOutcome search_over_bands_of_group(const RunParameters& copy, StaffingSum under,
                                         ErrorRow& err, OptimisationDay* day, bool clean_only) {
    int32_t rc = 0;
    const SearchOutcome result =
        search_over_bands(over_cursor_of_group(), copy, under, err, day, clean_only, rc);
    if (db::failed(rc))
        log_writef("-Fehler: Get_UebBszPlg()->Bsm_PlgUebC_Read() RC: %ld! PLG: %s DAT: %s",
                   static_cast<long>(rc), under.BsmPlg.c_str(), under.BsmBdt.c_str());
    return result;
}

}  // namespace staffomat
