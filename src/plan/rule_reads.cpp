/*
 * Runs the database reads behind the rule checks and hands the results over as lists, flags or
 * NextDays entries, so the checks can judge data already in memory. Each cursor is read to its end
 * or to the first fit and closed on every path, even after a failed open. Database errors are
 * logged here and not returned as codes; the caller sees a shorter list or false.
 */
#include "plan/rule_reads.hpp"

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"

namespace staffomat {

namespace {

void log_person(const char* where, int32_t rc, const PersonDay& p) {
    log_writef("-Fehler: %s() RC: %ld! PNR: %s DAT: %s", where, static_cast<long>(rc),
               p.Pnr.c_str(), p.Dat.c_str());
}

}  // namespace

// A read error part way keeps the rows fetched so far, and the caller cannot tell that list from a
// complete one.
std::vector<PlanRow> read_neighbour_rows(const PersonDay& p) {
    std::vector<PlanRow> rows;
    int32_t rc = neighbour_rows_open(p);
    if (rc != 0) {
        log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Open", rc, p);
        neighbour_rows_close();
        return rows;
    }
    PlanRow row;
    while ((rc = neighbour_rows_read(row)) == 0) {
        rows.push_back(row);
        // A fresh row keeps values of the previous one out of any field the next read leaves
        // untouched.
        row = PlanRow{};
    }
    if (rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Read", rc, p);
    neighbour_rows_close();
    return rows;
}

// After a failed open the list is empty, and recount_day_minutes goes on with the working time
// alone.
std::vector<PlanRow> read_day_rows(const PersonDay& p) {
    std::vector<PlanRow> rows;
    int32_t rc = day_staffings_open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("TagArbZt_Neu->Bdp_PnrDat_Open", rc, p);
    } else {
        PlanRow row;
        while ((rc = day_staffings_read(row)) == 0) {
            rows.push_back(row);
            row = PlanRow{};
        }
        if (rc != db::RC_NO_DATA) log_person("TagArbZt_Neu->Bdp_PnrDat_Read", rc, p);
    }
    day_staffings_close();
    return rows;
}

// True only when minutes were really read: prepare_checks subtracts the staffing being left only
// then. No data is false too, but is not logged.
bool read_gross_working_minutes(PersonDay& p) {
    const int32_t rc = fill_day_work_minutes(p);
    if (rc == 0) return true;
    if (rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->TagArbZt_Brutto", rc, p);
    return false;
}

void read_next_day(NextDays& next_days, std::string_view day) {
    if (next_days.knows(day)) return;
    // Outside the calendar the next day is the day itself (the helper returns the input).
    Text<8> next;
    (void)add_calendar_days(1, day, next);
    next_days.add(day, next);
}

// `span` must be the function the caller's later stamps use, otherwise a needed next day may not
// be loaded.
void read_next_days(NextDays& next_days, std::string_view day, Span band,
                    const std::vector<PlanRow>& rows, Span (*span)(const PlanRow&)) {
    if (ends_next_day(band)) read_next_day(next_days, day);
    for (const PlanRow& row : rows)
        if (ends_next_day(span(row))) read_next_day(next_days, row.BdpBdt.view());
}

// On false, check_rules stops without setting any Id field, though prepare_checks has already
// changed the record.
bool read_check_switches(const Requirement& bss, int32_t phase, PlanGroup& g) {
    g.PlgPlg = bss.BssPlg;
    const int32_t rc = fetch_plan_group(g, phase);
    if (rc == 0) return true;
    log_writef("-Fehler: Regeln_Pruefen->Plg_PKey_Read() RC: %ld! PLG: %s", static_cast<long>(rc),
               bss.BssPlg.c_str());
    return false;
}

// `readable` turns false only when the open fails. With three required and the second held, the
// result is {false, true} and the third is not read.
std::vector<bool> read_held_qualifications(const PersonDay& p, const Requirement& bss,
                                           bool& readable) {
    std::vector<bool> held;
    readable = true;
    int32_t rc = required_qualifications_open(bss.BssEsa);
    if (rc != 0) {
        log_writef("-Fehler: Qualifikationen_OK->Qea_Qlf2Esa_Open() RC: %ld! ESA %s",
                   static_cast<long>(rc), bss.BssEsa.c_str());
        required_qualifications_close();
        readable = false;
        return held;
    }
    Text<5> qfk;
    while ((rc = required_qualifications_read(qfk)) == 0) {
        // One held qualification of those required is enough.
        held.push_back(read_held_qualification(p.Pnr, qfk, p.Dat) == 0);
        if (held.back()) break;
        qfk.clear();
    }
    required_qualifications_close();
    if (db::failed(rc))
        log_writef("-Fehler: Qualifikationen_OK->Qea_Qlf2Esa_Read() RC: %ld! ESA %s",
                   static_cast<long>(rc), bss.BssEsa.c_str());
    return held;
}

bool read_replacement_models_until(PersonDay& p, const std::function<bool(PersonDay&)>& fits) {
    int32_t rc = replacement_models_open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Open", rc, p);
        replacement_models_close();
        return false;
    }
    // Each read overwrites the model in `p`, so testing `fitted` first keeps the fitting one; if
    // none fits, the last one read stays.
    bool fitted = false;
    while (!fitted && (rc = replacement_models_read(p)) == 0) fitted = fits(p);
    replacement_models_close();
    if (db::failed(rc)) log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Read", rc, p);
    return fitted;
}

}  // namespace staffomat
