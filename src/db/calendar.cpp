#include "db/calendar.hpp"

#include <soci/soci.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "db/client.hpp"
#include "db/plan_group_data.hpp"
#include "db/questions.hpp"
#include "db/working_day_memo.hpp"
#include "frame/clock.hpp"

namespace staffomat {
namespace {

using db::DoubleOut;
using db::IntOut;
using db::TextIn;
using db::TextOut;

// An employment without end is open until this day.
constexpr int32_t OFFENES_ENDE = 20991231;

// The leading decimal digits of a day text as a number yyyymmdd (0 without any).
int32_t day_number(std::string_view s) {
    int32_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

// The working time of the day follows the person's time frame.
void set_zeitrahmen(PnrSatz& p) {
    if (p.Zrm == 2) {
        p.ArbVon = p.Glv;
        p.ArbBis = p.Glb;
    } else if (p.Zrm == 1) {
        p.ArbVon = p.Kev;
        p.ArbBis = p.Keb;
    }
}

// The plan group's own calendar may replace the plan day type; its missing
// entry is the normal case, not a failure.
int32_t own_calendar_ptp(std::string_view plg, std::string_view day, Text<3>& ptp) {
    int32_t gwt = 0;
    const int32_t rc = Pka_TtpGwt_Read(plg, day, ptp, gwt);
    return rc == db::RC_NO_DATA ? db::RC_OK : rc;
}

struct BakDatumPlusStmt {
    TextIn day;
    int days = 0;
    std::string dtm;
    int jhr = 0, mon = 0, tag = 0, wch = 0, wtg = 0, jtg = 0;
    soci::statement st;
    BakDatumPlusStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("BakDtm") +
                                 ", BakJhr, BakMon, BakTag, BakWch, BakWtg, BakJtg"
                                 " from QNSYSTEM.Qnd133Bak where BakDtm = " +
                                 d.date_plus(d.date_in(":p1"), d.int_param(":p2")),
              soci::into(dtm), soci::into(jhr), soci::into(mon), soci::into(tag), soci::into(wch),
              soci::into(wtg), soci::into(jtg), soci::use(day.value, day.ind), soci::use(days))) {}
};

struct BakMaxDtmStmt {
    TextOut dtm;
    soci::statement st;
    BakMaxDtmStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("max(BakDtm)") + " from QNSYSTEM.Qnd133Bak",
              soci::into(dtm.value, dtm.ind))) {}
};

struct BakWtgStmt {
    TextIn day;
    IntOut wtg;
    soci::statement st;
    BakWtgStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select BakWtg from QNSYSTEM.Qnd133Bak where BakDtm = " +
                                 d.date_in(":p1"),
              soci::into(wtg.value, wtg.ind), soci::use(day.value, day.ind))) {}
};

struct KalenderTagStmt {
    TextIn plg, day;
    std::string kal, ttp, ptp;
    int gwt = 0, jhr = 0, mon = 0, wch = 0, wtg = 0;
    soci::statement st;
    KalenderTagStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select PlgKal, Ka2Ttp, Ka2Ptp, Ka2Gwt, BakJhr, BakMon, BakWch, BakWtg"
                             " from QNSYSTEM.Qnd133Bak, Qnd701Plg, Qnd133Ka2"
                             " where PlgPlg = :p1 and PlgKal = Ka2Num and BakDtm = " +
                                 d.date_in(":p2") + " and Ka2Dtm = BakDtm",
              soci::into(kal), soci::into(ttp), soci::into(ptp), soci::into(gwt), soci::into(jhr),
              soci::into(mon), soci::into(wch), soci::into(wtg), soci::use(plg.value, plg.ind),
              soci::use(day.value, day.ind))) {}
};

struct PkaTtpGwtStmt {
    TextIn plg, day;
    TextOut ttp;
    IntOut gwt;
    soci::statement st;
    PkaTtpGwtStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select PkaTtp, PkaGwt from Qnd755Pka, Qnd701Plg"
                             " where PlgPlg = :p1 and PlgPlg = PkaPlg and PlgKal = PkaNum"
                             " and PkaDtm = " +
                                 d.date_in(":p2"),
              soci::into(ttp.value, ttp.ind), soci::into(gwt.value, gwt.ind),
              soci::use(plg.value, plg.ind), soci::use(day.value, day.ind))) {}
};

struct BsvGvoGbiStmt {
    TextIn pnr, dat;
    TextOut von, bis;
    soci::statement st;
    BsvGvoGbiStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("BsvGvo") + ", " + d.date_out("BsvGbi") +
                                 " from Qnd310Bsv where BsvPnr = :p1 and BsvGvo <= " +
                                 d.date_in(":p2") + " and (BsvGbi >= " + d.date_in(":p3") +
                                 " or BsvGbi is null)",
              soci::into(von.value, von.ind), soci::into(bis.value, bis.ind),
              soci::use(pnr.value, pnr.ind), soci::use(dat.value, dat.ind),
              soci::use(dat.value, dat.ind))) {}
};

// The columns of a working-time model of the day, shared by the cursor and the day read.
struct ModellZeiten {
    IntOut kev, keb, glv, glb;
};

// The days in order: without one PostgreSQL gives the order of its plan of
// the moment, and a person's plan rows depend on the order of the days.
struct ZtgAbzPnrStmt {
    TextIn pnr, from, to, plg;
    TextOut azt, dat, kst, ttp, ptp;
    IntOut gwt;
    ModellZeiten m;
    soci::statement st;
    ZtgAbzPnrStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select ZtgAzt, " + d.date_out("ZtgVon") +
                                 ", ZtgKst, Ka2Ttp, Ka2Ptp, Ka2Gwt, AzvKev, AzvKeb, AzvGlv, AzvGlb"
                                 " from Qnd329Ztg, Qnd140Azv, Qnd133Ka2, Qnd701Plg"
                                 " where ZtgPnr = :p1 and ZtgVon >= " +
                                 d.date_in(":p2") + " and ZtgVon <= " + d.date_in(":p3") +
                                 " and ZtgAzt = AzvNum and AzvSol <> 0 and ZtgVon >= AzvGvo"
                                 " and (ZtgVon <= AzvGbi or AzvGbi is null)"
                                 " and PlgPlg = :p4 and PlgKal = Ka2Num and Ka2Dtm = ZtgVon"
                                 " order by ZtgVon, " +
                                 d.binary_order("ZtgAzt") + ", AzvGvo",
              soci::into(azt.value, azt.ind), soci::into(dat.value, dat.ind),
              soci::into(kst.value, kst.ind), soci::into(ttp.value, ttp.ind),
              soci::into(ptp.value, ptp.ind), soci::into(gwt.value, gwt.ind),
              soci::into(m.kev.value, m.kev.ind), soci::into(m.keb.value, m.keb.ind),
              soci::into(m.glv.value, m.glv.ind), soci::into(m.glb.value, m.glb.ind),
              soci::use(pnr.value, pnr.ind), soci::use(from.value, from.ind),
              soci::use(to.value, to.ind), soci::use(plg.value, plg.ind))) {}
};

struct ZtgAbzTagStmt {
    TextIn pnr, dat, plg;
    TextOut azt, kst, ttp, ptp;
    IntOut gwt;
    ModellZeiten m;
    soci::statement st;
    ZtgAbzTagStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select ZtgAzt, ZtgKst, Ka2Ttp, Ka2Ptp, Ka2Gwt,"
                             " AzvKev, AzvKeb, AzvGlv, AzvGlb"
                             " from Qnd329Ztg, Qnd140Azv, Qnd133Ka2, Qnd701Plg"
                             " where ZtgPnr = :p1 and ZtgVon = " +
                                 d.date_in(":p2") +
                                 " and ZtgAzt = AzvNum and ZtgVon >= AzvGvo"
                                 " and (ZtgVon <= AzvGbi or AzvGbi is null)"
                                 " and PlgPlg = :p3 and PlgKal = Ka2Num and Ka2Dtm = ZtgVon",
              soci::into(azt.value, azt.ind), soci::into(kst.value, kst.ind),
              soci::into(ttp.value, ttp.ind), soci::into(ptp.value, ptp.ind),
              soci::into(gwt.value, gwt.ind), soci::into(m.kev.value, m.kev.ind),
              soci::into(m.keb.value, m.keb.ind), soci::into(m.glv.value, m.glv.ind),
              soci::into(m.glb.value, m.glb.ind), soci::use(pnr.value, pnr.ind),
              soci::use(dat.value, dat.ind), soci::use(plg.value, plg.ind))) {}
};

struct ErsAzeStmt {
    TextIn pnr, day;
    std::string row_pnr;
    TextOut aze, azt, gvo;
    ModellZeiten m;
    soci::statement st;
    ErsAzeStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << db::ReplacementModels::select(d, "ZtgPnr = :p1", ":p2"),
              soci::into(row_pnr), soci::into(aze.value, aze.ind),
              soci::into(m.kev.value, m.kev.ind), soci::into(m.keb.value, m.keb.ind),
              soci::into(m.glv.value, m.glv.ind), soci::into(m.glb.value, m.glb.ind),
              soci::into(azt.value, azt.ind), soci::into(gvo.value, gvo.ind),
              soci::use(pnr.value, pnr.ind), soci::use(day.value, day.ind))) {}
};

struct PsePsmStmt {
    TextIn model;
    int von = 0, bis = 0;
    soci::statement st;
    PsePsmStmt(soci::session& sql, const db::Dialect&)
        : st((sql.prepare << db::ModelBreaks::select(":p1"), soci::into(von), soci::into(bis),
              soci::use(model.value, model.ind))) {}
};

// Days with at least one message code, shared by the count and the cursor.
std::string tag_condition(const db::Dialect& d) {
    return " from Qnd327Tag where TagPnr = :p1 and " +
           db::DailyMessages::condition(d, ":p2", ":p3");
}

struct CountTagStmt {
    TextIn pnr, from, to;
    IntOut count;
    soci::statement st;
    CountTagStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select count(*)" + tag_condition(d),
              soci::into(count.value, count.ind), soci::use(pnr.value, pnr.ind),
              soci::use(from.value, from.ind), soci::use(to.value, to.ind))) {}
};

struct TagMeldungenStmt {
    TextIn pnr, from, to;
    TextOut tag, tgb, htv, htn;
    soci::statement st;
    // Ordered by the date column: its 'yyyymmdd' text sorts the same way.
    TagMeldungenStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select " + d.date_out("TagTag") + ", TagTgb, TagHtv, TagHtn" +
                                 tag_condition(d) + " order by " + db::DailyMessages::order,
              soci::into(tag.value, tag.ind), soci::into(tgb.value, tgb.ind),
              soci::into(htv.value, htv.ind), soci::into(htn.value, htn.ind),
              soci::use(pnr.value, pnr.ind), soci::use(from.value, from.ind),
              soci::use(to.value, to.ind))) {}
};

struct PssWrtStmt {
    TextIn sst, dat;
    DoubleOut wrt;
    soci::statement st;
    PssWrtStmt(soci::session& sql, const db::Dialect& d)
        : st((sql.prepare << "select coalesce(PssWrt, 0.0) from Qnd708Pss"
                             " where PssKss = :p1 and PssGvo <= " +
                                 d.date_in(":p2") + " and (PssGbi >= " + d.date_in(":p3") +
                                 " or PssGbi is null)",
              soci::into(wrt.value, wrt.ind), soci::use(sst.value, sst.ind),
              soci::use(dat.value, dat.ind), soci::use(dat.value, dat.ind))) {}
};

// The days with a message of every person of a plan group in the run's
// period, for the preload: each person's rows in the order of
// TagMeldungenStmt.
struct TagGroupStmt {
    db::PlanGroupPersons persons;
    TextIn from, to;
    TextOut pnr, found, tag, tgb, htv, htn;
    soci::statement st;
    TagGroupStmt(soci::session& sql, const db::Dialect& d) : st(sql) {
        for (TextOut* t : {&pnr, &found, &tag, &tgb, &htv, &htn})
            st.exchange(soci::into(t->value, t->ind));
        db::Placeholders ph;
        const std::string who = persons.bind(st, d, ph);
        const std::string first = ph.next();
        const std::string last = ph.next();
        for (TextIn* t : {&from, &to}) db::use_text(st, *t);
        db::prepare(st, "select p.pnr, TagPnr, " + d.date_out("TagTag") +
                            ", TagTgb, TagHtv, TagHtn from (" + who +
                            ") p left join Qnd327Tag on TagPnr = p.pnr and " +
                            db::DailyMessages::condition(d, first, last) + " order by p.pnr, " +
                            db::DailyMessages::order);
    }
    static bool complete() { return true; }
    Tagesmeldung row() const;
    void set(const db::PlanGroupData& data) {
        from.set(data.from());
        to.set(data.to());
    }
};

// Rows of the cursors, as they were at open.
struct ZtgTagRow {
    std::string azt, dat, kst, ttp, ptp;
    int32_t kev = 0, keb = 0, glv = 0, glb = 0;
};

Tagesmeldung TagGroupStmt::row() const {
    Tagesmeldung t;
    t.Tag = day_number(tag.get());
    t.TagTgb = tgb.get();
    t.TagHtv = htv.get();
    t.TagHtn = htn.get();
    return t;
}

// The person's days with a message of the period from..to as the
// preload for the plan group's period holds them, read for every person at
// the first question; nullopt where the person's own statement is to
// answer: a period outside the run's or that is no period, a person the
// preload does not hold. A period within the run's gets the rows of its
// days, in their order.
std::optional<std::vector<Tagesmeldung>> preloaded_messages(std::string_view pnr,
                                                            std::string_view from,
                                                            std::string_view to) {
    const db::PlanGroupData* data = db::PlanGroupData::current();
    if (data == nullptr || !shift_day(from, 0) || !shift_day(to, 0) || from < data->from() ||
        to > data->to() || !shift_day(data->from(), 0) || !shift_day(data->to(), 0))
        return std::nullopt;
    const auto kind = &db::PersonPeriod::daily_messages;
    db::preload_person_rows<TagGroupStmt>(
        kind, [](TagGroupStmt& s, const db::PlanGroupData& d) { s.set(d); });
    const std::vector<Tagesmeldung>* kept = db::preloaded_person_rows(kind, pnr);
    if (kept == nullptr) return std::nullopt;
    std::vector<Tagesmeldung> rows;
    for (const Tagesmeldung& t : *kept)
        if (db::DailyMessages::in_period(t, day_number(from), day_number(to))) rows.push_back(t);
    return rows;
}

db::Cursor<ZtgTagRow> g_ztg_abzpnr;
db::Cursor<db::ReplacementRow> g_ers_aze;
db::Cursor<Break> g_pse_psm;
db::Cursor<Tagesmeldung> g_tagesmeldungen;

void set_modell(PnrSatz& p, int32_t kev, int32_t keb, int32_t glv, int32_t glb) {
    p.Kev = kev;
    p.Keb = keb;
    p.Glv = glv;
    p.Glb = glb;
}

// The calendar day with the plan group's day types (see Read_KalenderTag).
int32_t read_kalendertag(std::string_view plg, KalenderTagSatz& k) {
    KalenderTagSatz tag = k;
    int32_t rc = db::read([&](db::Connection& c) {
        auto& s = c.prepared<KalenderTagStmt>();
        s.plg.set(plg);
        s.day.set(k.Dtm);
        const int32_t r = db::fetch_single(s.st);
        if (r != db::RC_OK) return r;
        tag.Ttp = s.ttp;
        tag.Ptp = s.ptp;
        tag.Gwt = s.gwt;
        tag.Jhr = s.jhr;
        tag.Mon = s.mon;
        tag.Wch = s.wch;
        tag.Wtg = s.wtg;
        return r;
    });
    if (rc != db::RC_OK) return rc;
    // The last days of December can belong to week 1 of the next year, the
    // first days of January to the last week of the year before.
    tag.WchJhr = tag.Jhr;
    if (tag.Mon == 12 && tag.Wch == 1) tag.WchJhr = tag.Jhr + 1;
    if (tag.Mon == 1 && tag.Wch > 51) tag.WchJhr = tag.Jhr - 1;
    rc = Pka_TtpGwt_Read(plg, tag.Dtm, tag.Ptp, tag.Gwt);
    if (rc == db::RC_NO_DATA) rc = db::RC_OK;
    if (rc == db::RC_OK) k = tag;
    return rc;
}

}  // namespace

int32_t Bak_DatumPlus(std::string_view day, int32_t days, Text<8>& out) {
    const auto read = [&](Text<8>& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<BakDatumPlusStmt>();
            s.day.set(day);
            s.days = days;
            const int32_t rc = db::fetch_single(s.st);
            if (rc == db::RC_OK) value = s.dtm;
            return rc;
        });
    };
    return db::remembered_read(&db::PlanGroupData::shifted_days,
                               std::tuple<std::string, int32_t>(day, days), out, read);
}

int32_t KalenderTag_Addieren(int32_t days, std::string_view day, Text<8>& out) {
    const std::string input(day);  // out may be the input itself
    Text<8> found;
    const int32_t rc = Bak_DatumPlus(input, days, found);
    if (rc == db::RC_OK)
        out = found;
    else
        out = input;
    return rc;
}

int32_t Bak_MaxDtm_Read(Text<8>& out) {
    out.clear();
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<BakMaxDtmStmt>();
        s.dtm.value.clear();
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) out = s.dtm.get();
        return rc;
    });
}

int32_t Bak_Wtg_Read(std::string_view day, int32_t& wtg) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<BakWtgStmt>();
        s.day.set(day);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) wtg = s.wtg.get();
        return rc;
    });
}

int32_t Read_KalenderTag(std::string_view plg, KalenderTagSatz& k) {
    return db::remembered_read(
        &db::PlanGroupData::calendar_days, db::PlanGroupData::Texts2{plg, k.Dtm.view()}, k,
        [&](KalenderTagSatz& value) { return read_kalendertag(plg, value); });
}

int32_t Pka_TtpGwt_Read(std::string_view plg, std::string_view day, Text<3>& ptp, int32_t& gwt) {
    std::pair<Text<3>, int32_t> found{ptp, gwt};
    const auto read = [&](std::pair<Text<3>, int32_t>& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<PkaTtpGwtStmt>();
            s.plg.set(plg);
            s.day.set(day);
            const int32_t r = db::fetch_single(s.st);
            if (r == db::RC_OK) value = {Text<3>(s.ttp.get()), s.gwt.get()};
            return r;
        });
    };
    const int32_t rc = db::remembered_read(&db::PlanGroupData::own_day_types,
                                           db::PlanGroupData::Texts2{plg, day}, found, read);
    if (rc == db::RC_OK) {
        ptp = found.first;
        gwt = found.second;
    }
    return rc;
}

int32_t getBsvGvoGbi(PnrSatz& p) {
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<BsvGvoGbiStmt>();
        s.pnr.set(p.Pnr);
        s.dat.set(p.Dat);
        s.von.value.clear();
        s.bis.value.clear();
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) {
            p.BsvVon = day_number(s.von.get());
            const int32_t bis = day_number(s.bis.get());
            p.BsvBis = bis == 0 ? OFFENES_ENDE : bis;
        }
        return rc;
    });
}

int32_t Ztg_AbzPnr_Open(std::string_view plg, std::string_view pnr, std::string_view from,
                        std::string_view to) {
    return g_ztg_abzpnr.open([&](std::vector<ZtgTagRow>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<ZtgAbzPnrStmt>();
        s.pnr.set(pnr);
        s.from.set(from);
        s.to.set(to);
        s.plg.set(plg);
        return db::fetch_all(s.st, [&] {
            rows.push_back({std::string(s.azt.get()), std::string(s.dat.get()),
                            std::string(s.kst.get()), std::string(s.ttp.get()),
                            std::string(s.ptp.get()), s.m.kev.get(), s.m.keb.get(), s.m.glv.get(),
                            s.m.glb.get()});
        });
    });
}

int32_t Ztg_AbzPnr_Read(PnrSatz& p) {
    ZtgTagRow r;
    int32_t rc = g_ztg_abzpnr.read(r);
    if (rc != db::RC_OK) return rc;
    Text<3> ptp(r.ptp);
    rc = own_calendar_ptp(p.Plg, r.dat, ptp);
    if (rc != db::RC_OK) return rc;
    p.Azt = r.azt;
    p.Dat = r.dat;
    p.Kst = r.kst;
    p.Ttp = r.ttp;
    p.Ptp = ptp;
    set_modell(p, r.kev, r.keb, r.glv, r.glb);
    set_zeitrahmen(p);
    p.Fnr = 0;
    return rc;
}

int32_t Ztg_AbzPnr_Close() {
    g_ztg_abzpnr.close();
    return db::RC_OK;
}

namespace {

// The day read from the optimised day's memo: nullopt when it holds no answer.
std::optional<int32_t> kept_working_time(const PnrSatz& p, ZtgTagRow& r) {
    db::WorkingDayMemo* memo = db::WorkingDayMemo::current();
    if (memo == nullptr || p.Plg.empty()) return std::nullopt;
    const db::WorkingDayMemo::Person* held = memo->of(p.Plg.view(), p.Pnr.view(), p.Dat.view());
    if (held == nullptr) return std::nullopt;
    if (held->working_times.empty()) return db::RC_NO_DATA;
    if (held->working_times.size() > 1) return db::RC_TOO_MANY_ROWS;
    const db::WorkingTimeRow& w = held->working_times.front();
    r = {w.azt, std::string(), w.kst, w.ttp, w.ptp, w.kev, w.keb, w.glv, w.glb};
    return db::RC_OK;
}

}  // namespace

int32_t Ztg_AbzTag_Read(PnrSatz& p) {
    ZtgTagRow r;
    const std::optional<int32_t> kept = kept_working_time(p, r);
    int32_t rc = kept ? *kept : db::read([&](db::Connection& c) {
        auto& s = c.prepared<ZtgAbzTagStmt>();
        s.pnr.set(p.Pnr);
        s.dat.set(p.Dat);
        s.plg.set(p.Plg);
        const int32_t f = db::fetch_single(s.st);
        if (f == db::RC_OK)
            r = {std::string(s.azt.get()),
                 std::string(),
                 std::string(s.kst.get()),
                 std::string(s.ttp.get()),
                 std::string(s.ptp.get()),
                 s.m.kev.get(),
                 s.m.keb.get(),
                 s.m.glv.get(),
                 s.m.glb.get()};
        return f;
    });
    if (rc != db::RC_OK) return rc;
    Text<3> ptp(r.ptp);
    rc = own_calendar_ptp(p.Plg, p.Dat, ptp);
    if (rc != db::RC_OK) return rc;
    p.Azt = r.azt;
    p.Kst = r.kst;
    p.Ttp = r.ttp;
    p.Ptp = ptp;
    set_modell(p, r.kev, r.keb, r.glv, r.glb);
    p.Fnr = 0;
    if (p.Awp == AWP_EIGENE_ZEIT) {
        p.ArbVon = 0;
        p.ArbBis = 0;
    } else {
        set_zeitrahmen(p);
    }
    return rc;
}

int32_t Ers_AzeCur_Open(std::string_view pnr, std::string_view day) {
    if (db::WorkingDayMemo* memo = db::WorkingDayMemo::current()) {
        if (const db::WorkingDayMemo::Person* held = memo->of({}, pnr, day)) {
            g_ers_aze.open_with(held->replacements);
            return db::RC_OK;
        }
    }
    return g_ers_aze.open([&](std::vector<db::ReplacementRow>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<ErsAzeStmt>();
        s.pnr.set(pnr);
        s.day.set(day);
        return db::fetch_all(s.st, [&] {
            rows.push_back({std::string(s.aze.get()), s.m.kev.get(), s.m.keb.get(), s.m.glv.get(),
                            s.m.glb.get(), std::string(s.azt.get()), std::string(s.gvo.get())});
        });
    });
}

int32_t Ers_AzeCur_Read(PnrSatz& p) {
    db::ReplacementRow r;
    const int32_t rc = g_ers_aze.read(r);
    if (rc != db::RC_OK) return rc;
    p.Azt = r.aze;
    set_modell(p, r.kev, r.keb, r.glv, r.glb);
    set_zeitrahmen(p);
    p.Fnr = 0;
    return rc;
}

int32_t Ers_AzeCur_Close() {
    g_ers_aze.close();
    return db::RC_OK;
}

int32_t Pse_PsmCur_Open(std::string_view model) {
    const auto exec = [&](std::vector<Break>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<PsePsmStmt>();
        s.model.set(model);
        return db::fetch_all(s.st, [&] { rows.push_back({s.von, s.bis}); });
    };
    return db::remembered_open(&db::PlanGroupData::model_breaks, std::string(model), g_pse_psm,
                               exec);
}

int32_t Pse_PsmCur_Read(int32_t& von, int32_t& bis) {
    Break r;
    const int32_t rc = g_pse_psm.read(r);
    if (rc == db::RC_OK) {
        von = r.von;
        bis = r.bis;
    }
    return rc;
}

int32_t Pse_PsmCur_Close() {
    g_pse_psm.close();
    return db::RC_OK;
}

int32_t CountTagesmeldungen(std::string_view pnr, std::string_view from, std::string_view to,
                            int32_t& count) {
    // The count takes the rows of the cursor's condition.
    if (const auto kept = preloaded_messages(pnr, from, to)) {
        count = static_cast<int32_t>(kept->size());
        return db::RC_OK;
    }
    return db::read([&](db::Connection& c) {
        auto& s = c.prepared<CountTagStmt>();
        s.pnr.set(pnr);
        s.from.set(from);
        s.to.set(to);
        const int32_t rc = db::fetch_single(s.st);
        if (rc == db::RC_OK) count = s.count.get();
        return rc;
    });
}

int32_t Tag_GetTagesmeldungen_Open(std::string_view pnr, std::string_view from,
                                   std::string_view to) {
    if (auto kept = preloaded_messages(pnr, from, to)) {
        g_tagesmeldungen.open_with(std::move(*kept));
        return db::RC_OK;
    }
    return g_tagesmeldungen.open([&](std::vector<Tagesmeldung>& rows) {
        auto* c = db::connection();
        if (!c) return db::RC_NOT_CONNECTED;
        auto& s = c->prepared<TagMeldungenStmt>();
        s.pnr.set(pnr);
        s.from.set(from);
        s.to.set(to);
        return db::fetch_all(s.st, [&] {
            Tagesmeldung t;
            t.Tag = day_number(s.tag.get());
            t.TagTgb = s.tgb.get();
            t.TagHtv = s.htv.get();
            t.TagHtn = s.htn.get();
            rows.push_back(t);
        });
    });
}

int32_t Tag_GetTagesmeldungen_Read(Tagesmeldung& entry) {
    return g_tagesmeldungen.read(entry);
}

int32_t Tag_GetTagesmeldungen_Close() {
    g_tagesmeldungen.close();
    return db::RC_OK;
}

int32_t Pss_Wrt_Read(PnrSatz& p) {
    const auto read = [&](double& value) {
        return db::read([&](db::Connection& c) {
            auto& s = c.prepared<PssWrtStmt>();
            s.sst.set(p.Sst);
            s.dat.set(p.Dat);
            const int32_t rc = db::fetch_single(s.st);
            if (rc == db::RC_OK) value = s.wrt.get();
            return rc;
        });
    };
    return db::remembered_read(&db::PlanGroupData::cost_rates,
                               db::PlanGroupData::Texts2{p.Sst.view(), p.Dat.view()}, p.Wrt, read);
}

}  // namespace staffomat
