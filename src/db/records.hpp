#pragma once
// The table records of the planner: plain values owned by their caller.
// Text<N> holds at most N characters; int32_t and double as the tables hold them.

#include <cstdint>
#include <vector>

#include "frame/text.hpp"

namespace staffomat {

// One plan group (Qnd701Plg). The record holds the six check switches of the
// phase it was read for.
struct PlanGroup {
    Text<5> PlgPlg;
    Text<50> PlgTxt;
    Text<3> PlgKal;
    int32_t PlgHzt = 0;
    int32_t PlgSta = 0;
    Text<14> PlgDat;
    Text<50> PlgErf;
    Text<14> PlgPdt;
    Text<50> PlgPlr;
    Text<10> PlgPgm;
    Text<50> PlgUsr;
    Text<14> PlgBeg;
    int32_t PlgFts = 0;
    int32_t PlgQu = 0;
    int32_t PlgAr = 0;
    int32_t PlgRu = 0;
    int32_t PlgMe = 0;
    int32_t PlgAm = 0;
    int32_t PlgRe = 0;
    int32_t PlgOpt = 0;
    int32_t PlgOpl = 0;
    int32_t PlgOpk = 0;  // 1 = checked proposals first (key read only; NULL or no column: 0)
};

// One place of deployment (Qnd705Eso).
struct Place {
    Text<5> EsoEso;
    Text<5> EsoPlg;
    Text<50> EsoTxt;
    int32_t EsoSta = 0;
    Text<14> EsoDat;
    Text<50> EsoErf;
    Text<14> EsoPdt;
    Text<50> EsoPlr;
};

// One plan-group assignment: plan group, place and kind (Qnd712Pgz).
struct GroupAssignment {
    Text<5> PgzPlg;
    Text<5> PgzEso;
    Text<5> PgzEsa;
    Text<50> PgzTxt;
    Text<10> PgzKst;
    int32_t PgzAzk = 0;
    int32_t PgzRzk = 0;
    int32_t PgzSta = 0;
    Text<14> PgzDat;
    Text<50> PgzErf;
    Text<14> PgzPdt;
    Text<50> PgzPlr;
};

// One calendar day of a plan group.
struct CalendarDay {
    Text<8> Dtm;
    int32_t Jhr = 0;
    int32_t Mon = 0;
    int32_t Wch = 0;
    int32_t Wtg = 0;
    int32_t year_of_week = 0;
    Text<3> Ttp;
    Text<3> Ptp;
    int32_t Gwt = 0;
};

// One break of a working-time model, minutes from midnight.
struct Break {
    int32_t start_at = 0;
    int32_t end_at = 0;
};

// One daily message of a person: the day as the number yyyymmdd and its codes.
struct DailyMessage {
    int32_t Tag = 0;
    Text<3> TagTgb;
    Text<3> TagHtv;
    Text<3> TagHtn;
};

// One staffing requirement (Qnd720Bss).
struct Requirement {
    Text<5> BssPlg;
    Text<5> BssEso;
    Text<5> BssEsa;
    Text<3> BssTtp;
    int32_t BssVon = 0;
    int32_t BssBis = 0;
    Text<3> BssBsz;
    Text<50> BssTxt;
    int32_t BssSol = 0;
    int32_t BssMax = 0;
    int32_t BssMin = 0;
    double BssMwt = 0.0;
    int32_t BssVtg = 0;
    int32_t BssAtg = 0;
    int32_t BssKgw = 0;
    int32_t BssKmw = 0;
    int32_t BssAsw = 0;
};

// One staffing sum: a band on one day (Qnd725Bsm).
struct StaffingSum {
    Text<9> BsmBdt;
    Text<5> BsmEso;
    Text<5> BsmEsa;
    int32_t BsmSzv = 0;
    int32_t BsmSzb = 0;
    Text<3> BsmBsz;
    int32_t BsmJhr = 0;
    int32_t BsmMon = 0;
    int32_t BsmWoc = 0;
    int32_t BsmJwc = 0;
    int32_t BsmTag = 0;
    Text<3> BsmTtp;
    int32_t BsmSol = 0;
    int32_t BsmMin = 0;
    int32_t BsmMax = 0;
    int32_t BsmIst = 0;
    Text<5> BsmPlg;
    int32_t BsmHtg = 0;
    int32_t BsmHtv = 0;
    int32_t BsmHtn = 0;
    int32_t BsmKng = 0;
    int32_t BsmFkt = 0;
    int32_t BsmAsw = 0;
    int32_t BsmSta = 0;
    Text<14> BsmDat;
    Text<50> BsmErf;
    int32_t BsmId1 = 0;
    int32_t BsmId2 = 0;
    int32_t BsmId3 = 0;
    int32_t BsmId4 = 0;
    int32_t BsmId5 = 0;
    int32_t BsmId6 = 0;
    int32_t BsmId7 = 0;
    int32_t BsmId8 = 0;
    int32_t BsmKor = 0;
    double BsmKos = 0.0;
    double BsmKo2 = 0.0;
    int32_t BsmOva = 0;
    int32_t BsmOve = 0;
};

// The inactive mark of BdpAkt.
inline constexpr int32_t BDP_INACTIVE = 9999;

// Staffing types of a band (BssAsw, BsmAsw, BdpAsw, BdkAsw).
inline constexpr int32_t ASW_BEST_SHARE = 1;  // only the best covered band of the day
inline constexpr int32_t ASW_EVERY_BAND = 2;  // every band the working time covers
inline constexpr int32_t ASW_OWN_TIME = 3;    // the person's own time, not the band
inline constexpr int32_t ASW_NO_FACTOR = 4;   // planned, but no staffing factor

// Working modes of a person's assignment (PbvAwp, Awp).
inline constexpr int32_t AWP_STRICT = 1;    // strict rest rule, replacement models
inline constexpr int32_t AWP_OWN_TIME = 3;  // own time instead of a working-time frame

// Proposal rows (Qnd735Bdk).
inline constexpr int32_t BDK_STA_OPTIMISATION = 9;  // BdkSta of a proposal of the optimisation
inline constexpr int32_t BDK_LFD_CONTROL = 999;     // BdkLfd of a control row, never a proposal

// One plan-data row (Qnd730Bdp).
struct PlanRow {
    Text<8> BdpPnr;
    Text<9> BdpBdt;
    Text<5> BdpEso;
    Text<5> BdpEsa;
    int32_t BdpSzv = 0;
    int32_t BdpSzb = 0;
    Text<3> BdpBsz;
    int32_t BdpJhr = 0;
    int32_t BdpMon = 0;
    int32_t BdpWoc = 0;
    int32_t BdpJwc = 0;
    Text<3> BdpTtp;
    int32_t BdpTag = 0;
    int32_t BdpZtv = 0;
    int32_t BdpZtb = 0;
    Text<10> BdpKst;
    Text<3> BdpFc1;
    Text<3> BdpFc2;
    Text<3> BdpFc3;
    Text<5> BdpOso;
    Text<5> BdpOsa;
    int32_t BdpOsv = 0;
    int32_t BdpOsb = 0;
    Text<3> BdpOsz;
    int32_t BdpOsw = 0;
    Text<5> BdpPlg;
    int32_t BdpAsw = 0;
    int32_t BdpAwp = 0;
    Text<1> BdpSts;
    int32_t BdpFnr = 0;
    int32_t BdpSta = 0;
    Text<14> BdpDat;
    Text<60> BdpTxt;
    Text<50> BdpErf;
    int32_t BdpAzt = 0;
    int32_t BdpId1 = 0;
    int32_t BdpId2 = 0;
    int32_t BdpId3 = 0;
    int32_t BdpId4 = 0;
    int32_t BdpId5 = 0;
    int32_t BdpId6 = 0;
    int32_t BdpId7 = 0;
    int32_t BdpId8 = 0;
    int32_t BdpRnd = 0;
    int32_t BdpAkt = 0;
    int32_t BdpBnr = 0;
    int32_t BdpPau = 0;
    int32_t BdpBzt = 0;
    double BdpKos = 0.0;
};

// The counts and sums of the plan-data rows of one band (filled by fill_band_totals).
struct BandTotals {
    Text<8> date;
    Text<5> plan_group;
    Text<5> place;
    Text<5> kind;
    Text<3> day_type;
    int32_t staffing_type = 0;
    int32_t band_start = 0;
    int32_t band_end = 0;
    int32_t full_count = 0;
    int32_t partial_count = 0;
    int32_t total_count = 0;
    int32_t whole_day_count = 0;
    int32_t morning_count = 0;
    int32_t afternoon_count = 0;
    int32_t moved_count = 0;
    int32_t cost_count = 0;
    int32_t id_sum[8] = {};
    double free_cost = 0.0;
    double cost_without_m = 0.0;
};

// One re-staffing proposal (Qnd735Bdk).
struct Proposal {
    Text<32> BdkKey;
    int32_t BdkLfd = 0;
    Text<8> BdkPnr;
    Text<9> BdkBdt;
    Text<5> BdkEso;
    Text<5> BdkEsa;
    int32_t BdkSzv = 0;
    int32_t BdkSzb = 0;
    Text<3> BdkBsz;
    int32_t BdkJhr = 0;
    int32_t BdkMon = 0;
    int32_t BdkWoc = 0;
    int32_t BdkJwc = 0;
    Text<3> BdkTtp;
    int32_t BdkTag = 0;
    int32_t BdkZtv = 0;
    int32_t BdkZtb = 0;
    Text<10> BdkKst;
    Text<3> BdkFc1;
    Text<3> BdkFc2;
    Text<3> BdkFc3;
    Text<5> BdkOso;
    Text<5> BdkOsa;
    int32_t BdkOsv = 0;
    int32_t BdkOsb = 0;
    Text<3> BdkOsz;
    Text<5> BdkPlg;
    int32_t BdkAsw = 0;
    Text<1> BdkSts;
    int32_t BdkFnr = 0;
    int32_t BdkSta = 0;
    Text<14> BdkDat;
    Text<60> BdkTxt;
    Text<50> BdkErf;
    int32_t BdkAzt = 0;
    int32_t BdkId1 = 0;
    int32_t BdkId2 = 0;
    int32_t BdkId3 = 0;
    int32_t BdkId4 = 0;
    int32_t BdkId5 = 0;
    int32_t BdkId6 = 0;
    int32_t BdkId7 = 0;
    int32_t BdkId8 = 0;
    int32_t BdkAkt = 0;
    int32_t BdkRnd = 0;
    int32_t BdkOsw = 0;
    Text<8> BdkZvo;
    Text<8> BdkZbi;
};

// One error row (Qnd746Err); the header fields stay for a plan group and kind of run.
struct ErrorRow {
    Text<5> ErrPlg;
    Text<5> ErrKng;
    int32_t ErrLfn = 0;
    Text<8> ErrPnr;
    Text<5> ErrEso;
    Text<5> ErrEsa;
    Text<5> ErrKnz;
    Text<8> ErrBdt;
    int32_t ErrZtv = 0;
    int32_t ErrZtb = 0;
    int32_t ErrFnr = 0;
    Text<50> ErrErf;
    Text<14> ErrJbd;
    Text<32> ErrJbk;
};

// One person under planning for one assignment and one day. The two lists
// belong to the record.
struct PersonDay {
    Text<8> Pnr;
    Text<5> Eso;
    Text<5> Esa;
    Text<8> Gvo;
    Text<8> Gbi;
    Text<10> Kst;
    Text<8> Dat;
    Text<3> Ttp;
    Text<5> Azt;
    int32_t Azk = 0;
    int32_t Rzk = 0;
    int32_t Zrm = 0;
    int32_t Kev = 0;
    int32_t Keb = 0;
    int32_t Glv = 0;
    int32_t Glb = 0;
    int32_t working_start = 0;
    int32_t working_end = 0;
    int32_t own_time_start = 0;
    int32_t own_time_end = 0;
    Text<3> Fc1;
    Text<3> Fc2;
    Text<3> Fc3;
    Text<5> Plg;
    int32_t Fnr = 0;
    int32_t Awp = 0;
    Text<3> Ptp;
    Text<14> previous_row_end;
    Text<14> next_row_start;
    Text<60> Txt;
    Text<10> Sst;
    double Wrt = 0.0;
    int32_t day_work_minutes = 0;
    int32_t Id1 = 0;
    int32_t Id2 = 0;
    int32_t Id3 = 0;
    int32_t Id4 = 0;
    int32_t Id5 = 0;
    int32_t Id6 = 0;
    int32_t Id7 = 0;
    int32_t Id8 = 0;
    int32_t double_booked = 0;
    int32_t Akt = BDP_INACTIVE;
    Text<32> BdkKey;
    int32_t BsvVon = 0;
    int32_t BsvBis = 0;
    int32_t correction_count = 0;
    std::vector<int32_t> correction_days;
    int32_t message_count = 0;
    std::vector<DailyMessage> daily_messages;
};

}  // namespace staffomat
