#include "plan/staffing_reads.hpp"

#include "db/calendar.hpp"
#include "db/requirements.hpp"
#include "db/status.hpp"
#include "frame/log.hpp"
#include "frame/random.hpp"
#include "plan/besetzung.hpp"

namespace staffomat {

namespace {

void log_requirement_failure(const char* operation, int32_t rc, const PnrSatz& p) {
    Log_Writef(
        "-Fehler: Besetzung_Ermitteln->%s() RC: %ld! PLG: %s PNR: %s ESO: %s ESA: %s "
        "DAT: %s",
        operation, static_cast<long>(rc), p.Plg.c_str(), p.Pnr.c_str(), p.Eso.c_str(),
        p.Esa.c_str(), p.Dat.c_str());
}

std::optional<KalenderTagSatz> read_calendar_day(const PnrSatz& p) {
    KalenderTagSatz k;
    k.Dtm = p.Dat;
    const int32_t rc = Read_KalenderTag(p.Plg, k);
    if (rc == 0) return k;
    Log_Writef("-Fehler: Fill_BdpSatz->Read_KalenderTag() RC: %ld! PLG: %s DAT: %s",
               static_cast<long>(rc), p.Plg.c_str(), p.Dat.c_str());
    return std::nullopt;
}

}  // namespace

RequirementRows read_requirement_rows(const PnrSatz& p) {
    RequirementRows out;
    int32_t rc = Bss_BssTtp_Open(p.Plg, p.Eso, p.Esa, p.Ptp, p.Pnr, p.Dat);
    if (rc != 0) {
        log_requirement_failure("Bss_BssTtp_Open", rc, p);
        Bss_BssTtp_Close();
        out.complete = false;
        return out;
    }
    BssSatz bss;
    while ((rc = Bss_BssTtp_Read(bss)) == 0) {
        out.rows.push_back(bss);
        bss = BssSatz{};
    }
    Bss_BssTtp_Close();
    if (rc != db::RC_NO_DATA) {
        log_requirement_failure("Bss_BssTtp_Read", rc, p);
        out.complete = false;
    }
    return out;
}

std::vector<Break> read_breaks(std::string_view azt) {
    std::vector<Break> breaks;
    if (azt.empty()) return breaks;
    const Text<5> modell = azt;
    int32_t rc = Pse_PsmCur_Open(azt);
    if (rc != 0) {
        Log_Writef("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Open() RC: %ld! Azt: %s",
                   static_cast<long>(rc), modell.c_str());
        Pse_PsmCur_Close();
        return breaks;
    }
    Break b;
    while ((rc = Pse_PsmCur_Read(b.von, b.bis)) == 0) breaks.push_back(b);
    Pse_PsmCur_Close();
    if (rc != db::RC_NO_DATA) {
        Log_Writef("-Fehler: BdpPauZt_Ermitteln->Pse_PsmCur_Read() RC: %ld! Azt: %s",
                   static_cast<long>(rc), modell.c_str());
    }
    return breaks;
}

PlanRowInputs read_plan_row_inputs(const PnrSatz& p) {
    PlanRowInputs in;
    // The breaks first, then the calendar: the order their failures are logged in.
    in.breaks = read_breaks(p.Azt.view());
    in.calendar = read_calendar_day(p);
    return in;
}

Text<8> read_band_end_day(const PnrSatz& p, const BssSatz& bss) {
    Text<8> tag = p.Dat;
    // Outside the calendar the helper hands back the day itself.
    if (bss.BssBis <= bss.BssVon) (void)KalenderTag_Addieren(1, p.Dat, tag);
    return tag;
}

int32_t BdpPauZt_Ermitteln(int32_t von, int32_t bis, std::string_view azt) {
    return break_minutes(von, bis, read_breaks(azt));
}

void Fill_BdpSatz(BdpSatz& bdp, const BssSatz& bss, const PnrSatz& p, std::string_view erf) {
    const PlanRowInputs in = read_plan_row_inputs(p);
    make_plan_row(bdp, bss, p, in, erf, random_draw() % 100);
}

}  // namespace staffomat
