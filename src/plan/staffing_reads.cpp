/*
 * Collects database rows into plain values, so that choose_bands and make_plan_row can work
 * without reading anything. Both cursors are opened, read until a nonzero code and closed, also
 * after a failed open. A failure keeps the rows read so far: for requirements it also clears
 * `complete`, while for breaks and the calendar day it is only logged and the plan row is still
 * built.
 */
#include "plan/staffing_reads.hpp"

#include "db/calendar.hpp"
#include "db/requirements.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "plan/staffing.hpp"

namespace staffomat {

namespace {

void log_requirement_failure(const char* operation, int32_t rc, const PersonDay& p) {
    log_writef(
        "-Fehler: Besetzung_Ermitteln->%s() RC: %ld! PLG: %s PNR: %s ESO: %s ESA: %s "
        "DAT: %s",
        operation, static_cast<long>(rc), p.Plg.c_str(), p.Pnr.c_str(), p.Eso.c_str(),
        p.Esa.c_str(), p.Dat.c_str());
}

std::optional<CalendarDay> read_calendar_day(const PersonDay& p) {
    CalendarDay k;
    k.Dtm = p.Dat;
    const int32_t rc = read_group_calendar_day(p.Plg, k);
    if (rc == 0) return k;
    log_writef("-Fehler: Fill_BdpSatz->Read_KalenderTag() RC: %ld! PLG: %s DAT: %s",
               static_cast<long>(rc), p.Plg.c_str(), p.Dat.c_str());
    // Without a calendar day set_calendar_fields returns early and the row keeps its default year,
    // month, week and weekday.
    return std::nullopt;
}

}  // namespace

RequirementRows read_requirement_rows(const PersonDay& p) {
    RequirementRows out;
    int32_t rc = day_type_requirements_open(p.Plg, p.Eso, p.Esa, p.Ptp, p.Pnr, p.Dat);
    if (rc != 0) {
        log_requirement_failure("Bss_BssTtp_Open", rc, p);
        day_type_requirements_close();
        out.complete = false;
        return out;
    }
    Requirement bss;
    while ((rc = day_type_requirements_read(bss)) == 0) {
        out.rows.push_back(bss);
        // A fresh record keeps values of the previous row out of fields the next read might leave
        // alone.
        bss = Requirement{};
    }
    day_type_requirements_close();
    if (rc != db::RC_NO_DATA) {
        log_requirement_failure("Bss_BssTtp_Read", rc, p);
        // staff_person_day still writes the every-band staffings from the rows read, but then
        // stops: a row not read might have held a larger share or the person's mode.
        out.complete = false;
    }
    return out;
}

std::vector<Break> read_breaks(std::string_view azt) {
    std::vector<Break> breaks;
    if (azt.empty()) return breaks;
    // The view need not end in a null character, which %s requires, so the log lines print this
    // copy.
    const Text<5> model = azt;
    int32_t rc = model_breaks_open(azt);
    if (rc != 0) {
        log_writef("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Open() RC: %ld! Azt: %s",
                   static_cast<long>(rc), model.c_str());
        model_breaks_close();
        return breaks;
    }
    Break b;
    while ((rc = model_breaks_read(b.start_at, b.end_at)) == 0) breaks.push_back(b);
    model_breaks_close();
    if (rc != db::RC_NO_DATA) {
        log_writef("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Read() RC: %ld! Azt: %s",
                   static_cast<long>(rc), model.c_str());
    }
    return breaks;
}

PlanRowInputs read_plan_row_inputs(const PersonDay& p) {
    PlanRowInputs in;
    // The breaks first, then the calendar: the order their failures are logged in.
    in.breaks = read_breaks(p.Azt.view());
    in.calendar = read_calendar_day(p);
    return in;
}

// Equal start and end also move to the next day, since band_length counts such a band as 1440
// minutes.
Text<8> read_band_end_day(const PersonDay& p, const Requirement& bss) {
    Text<8> date = p.Dat;
    // Outside the calendar the helper hands back the day itself.
    if (bss.BssBis <= bss.BssVon) (void)add_calendar_days(1, p.Dat, date);
    return date;
}

// A break partly outside counts only its inner part: 1000-1040 in a band of 480-1020 gives 20.
int32_t model_break_minutes(int32_t start_at, int32_t end_at, std::string_view azt) {
    return break_minutes(start_at, end_at, read_breaks(azt));
}

void fill_plan_row(PlanRow& bdp, const Requirement& bss, const PersonDay& p, std::string_view erf) {
    const PlanRowInputs in = read_plan_row_inputs(p);
    make_plan_row(bdp, bss, p, in, erf, random_draw() % 100);
}

}  // namespace staffomat
