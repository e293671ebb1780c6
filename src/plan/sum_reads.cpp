/*
 * Fetches what the staffing sums need from the database layer and turns return codes into plain
 * results. The list readers share one pattern: open, read until the code is no longer RC_OK,
 * close, and only then judge the last code. A failure partway therefore still returns the rows
 * collected so far, and the caller works on with them. Running out of rows is a normal end and is
 * not logged. The band readers take their key from the record passed in, so the caller fills plan
 * group, place, kind, day and band start first.
 */
#include "plan/sum_reads.hpp"

#include <string>

#include "db/calendar.hpp"
#include "db/plandata_cursors.hpp"
#include "db/proposals.hpp"
#include "db/requirements.hpp"
#include "db/staffing_sums.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"

namespace staffomat {

namespace {}  // namespace

// The caller sets kal.Dtm beforehand, as it is the day looked up. A day missing from the calendar
// is logged like an error, since any code but RC_OK counts.
void read_sum_calendar_day(std::string_view plg, CalendarDay& kal) {
    const int32_t rc = read_group_calendar_day(plg, kal);
    if (rc != db::RC_OK)
        log_writef("-Fehler: BesetzSum_Ermitteln->Read_KalenderTag() RC: %ld! PLG: %s DAT: %s",
                   static_cast<long>(rc), std::string(plg).c_str(), kal.Dtm.c_str());
}

// The same variable is input and output of the calendar step. Both the calendar's end and an error
// return false, which ends the loop in sum_staffing; only the error is logged.
bool read_next_sum_day(std::string_view plg, Text<8>& date) {
    const int32_t next = add_calendar_days(1, date, date);
    if (next == db::RC_OK) return true;
    if (next != db::RC_NO_DATA)
        log_writef(
            "-Fehler: BesetzSum_Ermitteln->KalenderTag_Addieren() RC: %ld! PLG: %s "
            "DAT: %s",
            static_cast<long>(next), std::string(plg).c_str(), date.c_str());
    return false;
}

std::vector<Requirement> read_day_requirements(const BandTotals& sum) {
    std::vector<Requirement> rows;
    int32_t rc =
        day_type_requirements_open(sum.plan_group, sum.place, sum.kind, sum.day_type, "", "");
    // One record serves all reads of this loop, so each row is copied into the list before the
    // next read.
    Requirement bss{};
    while (rc == db::RC_OK) {
        rc = day_type_requirements_read(bss);
        if (rc == db::RC_OK) rows.push_back(bss);
    }
    // Closed on every path, also after a failed open; rc keeps the code of the open or last read
    // for the check below.
    day_type_requirements_close();
    if (db::failed(rc))
        log_writef(
            "-Fehler: BesetzSum_Ermitteln->Bss_BssTtp_Read() RC: %ld! PLG: %s ESO: %s, "
            "ESA: %s PTP: %s",
            static_cast<long>(rc), sum.plan_group.c_str(), sum.place.c_str(), sum.kind.c_str(),
            sum.day_type.c_str());
    return rows;
}

// The caller clears the counts first, because sum_band uses the same record for one band after
// another.
void read_band_sums(BandTotals& sum) {
    const int32_t rc = fill_band_totals(sum);
    if (rc != db::RC_OK)
        log_writef(
            "-Fehler: BesetzSum_Ermitteln->Fill_BssInfo() RC: %ld! PLG: %s ESO: %s, "
            "ESA: %s PTP: %s",
            static_cast<long>(rc), sum.plan_group.c_str(), sum.place.c_str(), sum.kind.c_str(),
            sum.day_type.c_str());
}

int32_t read_plan_counts(BandTotals& sum, BandCounts* kept) {
    return kept ? kept->plan_counts(sum) : fill_band_totals(sum);
}

int32_t read_day_required(const StaffingSum& bsm) {
    // Below zero means no day-specific value. Zero is a real one: set_required accepts anything
    // from 0 up and then ignores the general requirement.
    int32_t day_required = -1;
    const int32_t rc = read_day_required_value(bsm, day_required);
    if (db::failed(rc))
        log_writef(
            "-Fehler: BsmSatz_Init()->Bsa_ReadSoll() RC: %ld! PLG: %s ESO: %s ESA: %s "
            "UHRVON: %ld DAT: %s BSASOLL: %ld",
            static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
            static_cast<long>(bsm.BsmSzv), bsm.BsmBdt.c_str(), static_cast<long>(day_required));
    return day_required;
}

// Called by check_band_costs only when costs are mixed, for instance 2 of 3 staffed persons with a
// cost; each row returned becomes one error row.
std::vector<PlanRow> read_rows_without_cost(const BandTotals& sum) {
    std::vector<PlanRow> rows;
    int32_t rc = band_rows_without_cost_open(sum);
    while (rc == db::RC_OK) {
        PlanRow bdp{};
        rc = band_rows_without_cost_read(bdp);
        if (rc == db::RC_OK) rows.push_back(bdp);
    }
    band_rows_without_cost_close();
    if (db::failed(rc))
        log_writef(
            "-Fehler: Prf_BszKosten->Bdp_BszPnrNoKos_Read() RC: %ld! PLG: %s ESO: %s "
            "ESA: %s DAT: %s UHRVON: %ld",
            static_cast<long>(rc), sum.plan_group.c_str(), sum.place.c_str(), sum.kind.c_str(),
            sum.date.c_str(), static_cast<long>(sum.band_start));
    return rows;
}

// The counts shift the factor: with BsmIst 3, one outgoing and no incoming proposal, the band
// counts as 2 staffed persons.
int count_open_proposals(StaffingSum& bsm, BandCounts* kept) {
    // Counted into locals first, so that a failed count leaves the stored BsmOva and BsmOve
    // untouched.
    int32_t outgoing = 0;
    int32_t incoming = 0;
    const int32_t rc = kept ? kept->proposals(bsm, outgoing, incoming)
                            : count_band_proposals(bsm, outgoing, incoming);
    if (rc != db::RC_OK) {
        log_writef(
            "-Fehler: checkOptimierungsVorschlaege()->Count_OptVorschlaege() RC: %ld! "
            "PLG: %s ESO: %s ESA: %s UHRVON: %ld DAT: %s",
            static_cast<long>(rc), bsm.BsmPlg.c_str(), bsm.BsmEso.c_str(), bsm.BsmEsa.c_str(),
            static_cast<long>(bsm.BsmSzv), bsm.BsmBdt.c_str());
        return 0;
    }
    bsm.BsmOva = outgoing;
    bsm.BsmOve = incoming;
    return 1;
}

// The whole list is read and the cursor closed before update_averages writes the first average
// back into these requirement rows.
std::vector<Requirement> read_group_requirements(std::string_view plg) {
    std::vector<Requirement> rows;
    const std::string group(plg);
    int32_t rc = group_requirements_open(group);
    while (rc == db::RC_OK) {
        Requirement bss{};
        rc = group_requirements_read(bss);
        if (rc == db::RC_OK) rows.push_back(bss);
    }
    group_requirements_close();
    if (db::failed(rc))
        log_writef("-Fehler: BssMwt_Ermitteln->Bss_PlgC_Read() RC: %ld! PLG: %s",
                   static_cast<long>(rc), group.c_str());
    return rows;
}

// The window opens BssAtg + 1 days before today: with BssAtg 27 that is 28 days back.
WindowSums read_window_sums(const Requirement& bss, std::string_view today) {
    WindowSums out;
    Text<8> first_day;
    // Outside the calendar the window starts today (the helper returns the input).
    (void)add_calendar_days(-(bss.BssAtg + 1), today, first_day);
    StaffingSum& bsm = out.sums;
    // Here BsmBdt holds the first day of the window, not the day of a single row; the other fields
    // name the band.
    bsm.BsmBdt = first_day;
    bsm.BsmPlg = bss.BssPlg;
    bsm.BsmEso = bss.BssEso;
    bsm.BsmEsa = bss.BssEsa;
    bsm.BsmTtp = bss.BssTtp;
    bsm.BsmSzv = bss.BssVon;
    bsm.BsmAsw = bss.BssAsw;
    int32_t how_many = 0;
    // On any other code days stays 0, and compute_average then skips its division and keeps the
    // old average.
    if (read_sum_totals(bsm, today, how_many) == db::RC_OK) out.days = how_many;
    return out;
}

}  // namespace staffomat
