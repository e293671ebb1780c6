#include "plan/rule_reads.hpp"

#include "db/calendar.hpp"
#include "db/client.hpp"
#include "db/person_assignments.hpp"
#include "db/plandata_cursors.hpp"
#include "db/structure.hpp"
#include "frame/log.hpp"

namespace staffomat {

namespace {

void log_person(const char* where, int32_t rc, const PnrSatz& p) {
    Log_Writef("-Fehler: %s() RC: %ld! PNR: %s DAT: %s", where, static_cast<long>(rc),
               p.Pnr.c_str(), p.Dat.c_str());
}

}  // namespace

std::vector<BdpSatz> read_neighbour_rows(const PnrSatz& p) {
    std::vector<BdpSatz> rows;
    int32_t rc = Bdp_VorNchBsz_Open(p);
    if (rc != 0) {
        log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Open", rc, p);
        Bdp_VorNchBsz_Close();
        return rows;
    }
    BdpSatz row;
    while ((rc = Bdp_VorNchBsz_Read(row)) == 0) {
        rows.push_back(row);
        row = BdpSatz{};
    }
    if (rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->Bdp_VorNchBsz_Read", rc, p);
    Bdp_VorNchBsz_Close();
    return rows;
}

std::vector<BdpSatz> read_day_rows(const PnrSatz& p) {
    std::vector<BdpSatz> rows;
    int32_t rc = Bdp_PnrDat_Open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("TagArbZt_Neu->Bdp_PnrDat_Open", rc, p);
    } else {
        BdpSatz row;
        while ((rc = Bdp_PnrDat_Read(row)) == 0) {
            rows.push_back(row);
            row = BdpSatz{};
        }
        if (rc != db::RC_NO_DATA) log_person("TagArbZt_Neu->Bdp_PnrDat_Read", rc, p);
    }
    Bdp_PnrDat_Close();
    return rows;
}

bool read_gross_working_minutes(PnrSatz& p) {
    const int32_t rc = TagArbZt_Brutto(p);
    if (rc == 0) return true;
    if (rc != db::RC_NO_DATA) log_person("Prefix_IndikatorPrf->TagArbZt_Brutto", rc, p);
    return false;
}

void read_next_day(NextDays& next_days, std::string_view day) {
    if (next_days.knows(day)) return;
    // Outside the calendar the next day is the day itself (the helper returns the input).
    Text<8> next;
    (void)KalenderTag_Addieren(1, day, next);
    next_days.add(day, next);
}

void read_next_days(NextDays& next_days, std::string_view day, Span band,
                    const std::vector<BdpSatz>& rows, Span (*span)(const BdpSatz&)) {
    if (ends_next_day(band)) read_next_day(next_days, day);
    for (const BdpSatz& row : rows)
        if (ends_next_day(span(row))) read_next_day(next_days, row.BdpBdt.view());
}

bool read_check_switches(const BssSatz& bss, int32_t phase, PlgSatz& g) {
    g.PlgPlg = bss.BssPlg;
    const int32_t rc = Plg_PKey_Read(g, phase);
    if (rc == 0) return true;
    Log_Writef("-Fehler: Regeln_Pruefen->Plg_PKey_Read() RC: %ld! PLG: %s", static_cast<long>(rc),
               bss.BssPlg.c_str());
    return false;
}

std::vector<bool> read_held_qualifications(const PnrSatz& p, const BssSatz& bss, bool& readable) {
    std::vector<bool> held;
    readable = true;
    int32_t rc = Qea_Qlf2Esa_Open(bss.BssEsa);
    if (rc != 0) {
        Log_Writef("-Fehler: Qualifikationen_OK->Qea_Qlf2Esa_Open() RC: %ld! ESA %s",
                   static_cast<long>(rc), bss.BssEsa.c_str());
        Qea_Qlf2Esa_Close();
        readable = false;
        return held;
    }
    Text<5> qfk;
    while ((rc = Qea_Qlf2Esa_Read(qfk)) == 0) {
        // One held qualification of those required is enough.
        held.push_back(Qzp_PnrQfk_Read(p.Pnr, qfk, p.Dat) == 0);
        if (held.back()) break;
        qfk.clear();
    }
    Qea_Qlf2Esa_Close();
    if (db::failed(rc))
        Log_Writef("-Fehler: Qualifikationen_OK->Qea_Qlf2Esa_Read() RC: %ld! ESA %s",
                   static_cast<long>(rc), bss.BssEsa.c_str());
    return held;
}

bool read_replacement_models_until(PnrSatz& p, const std::function<bool(PnrSatz&)>& fits) {
    int32_t rc = Ers_AzeCur_Open(p.Pnr, p.Dat);
    if (rc != 0) {
        log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Open", rc, p);
        Ers_AzeCur_Close();
        return false;
    }
    bool passt = false;
    while (!passt && (rc = Ers_AzeCur_Read(p)) == 0) passt = fits(p);
    Ers_AzeCur_Close();
    if (db::failed(rc)) log_person("Arbeitszeitrahmen_Pruefen->Ers_AzeCur_Read", rc, p);
    return passt;
}

}  // namespace staffomat
