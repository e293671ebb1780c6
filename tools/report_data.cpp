/*
 * Fills the report's data from the planning tables, one query per kind of row, and then combines
 * the rows in memory. The group is read first and on its own, because the caller settles the
 * period from it; read_report then expects group, from, to and place to be set and appends to the
 * vectors in the same struct. The later steps build on the earlier ones: proposals are counted
 * into sums already read, the optimisation stamp comes from errors and kept proposals, and the
 * rosters come from assignments, plan rows and error rows. In the statements, the order of the
 * selected columns must match the into list and the placeholders the use list.
 */
#include "report_data.hpp"

#include <algorithm>
#include <utility>

#include "plan_builder.hpp"

namespace staffomat::tools {

namespace {

using db::IntOut;
using db::TextOut;

// Texts read with an indicator; blank codes (the planner writes "   ") count as none.
std::string text(const TextOut& t) {
    return std::string(t.get());
}
// Only a fully blank value becomes empty: "   " gives "", while " A" keeps its leading blank.
std::string code(const TextOut& t) {
    const std::string_view v = t.get();
    return v.find_first_not_of(' ') == std::string_view::npos ? std::string() : std::string(v);
}

// Runs a prepared statement and calls row() after every fetch.
template <class Row>
void each_row(soci::statement& st, Row&& row) {
    // Executing with false fetches nothing yet, so the loop's first fetch delivers the first row.
    // With true that row would be fetched here and overwritten before row() saw it.
    st.execute(false);
    while (st.fetch()) row();
}

// " and <column> within the period's days", bound as :pf and :pt (after
// every other placeholder of the statement: values bind in order).
std::string in_period(const db::Dialect& d, const std::string& column) {
    // Both ends belong to the period. The text starts with " and ", so it can only follow an
    // existing condition, and the caller has to pass from and to as its last two values.
    return " and " + column + " >= " + d.date_in(":pf") + " and " + column +
           " <= " + d.date_in(":pt");
}

// The places of the plan group, for the proposals that touch it from elsewhere.
std::string group_places(const char* placeholder) {
    // A statement that uses this twice needs two placeholders and two bound values, one for each
    // subquery.
    return std::string("(select PgzEso from Qnd712Pgz where PgzPlg = ") + placeholder + ")";
}

// The order of these columns is fixed by the into list in read_group_form; a new column has to be
// added at the same position in both.
std::string group_columns(const db::Dialect& d) {
    return "select PlgTxt, PlgKal, PlgHzt, " + d.stamp_out("PlgDat") + ", PlgErf, " +
           d.stamp_out("PlgPdt") + ", PlgPlr, " + d.stamp_out("PlgBeg") + ", PlgUsr";
}

// Reads the group with or without PlgOpt and PlgOpl. The constants in their place keep the number
// of columns equal, so one into list serves both forms. The result is assigned only after a
// successful fetch; on any other status g stays as it was.
int32_t read_group_form(db::Connection& c, const std::string& plg, bool newer, ReportGroup& g) {
    TextOut txt, kal, dat, erf, pdt, plr, beg, usr;
    IntOut hzt, opt, opl;
    std::string key = plg;
    // Without the columns both read as 0, as the planner reads them.
    const std::string query = group_columns(c.dialect()) + (newer ? ", PlgOpt, PlgOpl" : ", 0, 0") +
                              " from Qnd701Plg where PlgPlg = :p1";
    soci::statement st =
        (c.sql().prepare << query, soci::into(txt.value, txt.ind), soci::into(kal.value, kal.ind),
         soci::into(hzt.value, hzt.ind), soci::into(dat.value, dat.ind),
         soci::into(erf.value, erf.ind), soci::into(pdt.value, pdt.ind),
         soci::into(plr.value, plr.ind), soci::into(beg.value, beg.ind),
         soci::into(usr.value, usr.ind), soci::into(opt.value, opt.ind),
         soci::into(opl.value, opl.ind), soci::use(key));
    const int32_t rc = db::fetch_single(st);
    if (rc != db::RC_OK) return rc;
    g = ReportGroup{plg,       text(txt), text(kal), hzt.get(), text(dat),
                    text(erf), text(pdt), text(plr), text(beg), text(usr),
                    newer,     opt.get(), opl.get(), {},        {}};
    return rc;
}

// Builds one ReportDay for every date of the period, whether or not the calendar tables know it.
// The query only supplies day types, which are looked up by date afterwards.
void read_days(db::Connection& c, ReportData& data) {
    const db::Dialect& d = c.dialect();
    // The calendar is bound at two places of the statement, so it is held in two variables, in
    // step with :p1 and :p3.
    std::string kal1 = data.group.calendar, kal2 = kal1, plg = data.group.plg;
    std::string from = data.from, to = data.to;
    TextOut day, ttp, ptp, own;
    soci::statement st =
        (c.sql().prepare << "select " + d.date_out("BakDtm") +
                                ", Ka2Ttp, Ka2Ptp, PkaTtp from QNSYSTEM.Qnd133Bak"
                                " left join Qnd133Ka2 on Ka2Num = :p1 and Ka2Dtm = BakDtm"
                                " left join Qnd755Pka on PkaPlg = :p2 and PkaNum = :p3"
                                " and PkaDtm = BakDtm where BakDtm >= " +
                                d.date_in(":p4") + " and BakDtm <= " + d.date_in(":p5"),
         soci::into(day.value, day.ind), soci::into(ttp.value, ttp.ind),
         soci::into(ptp.value, ptp.ind), soci::into(own.value, own.ind), soci::use(kal1),
         soci::use(plg), soci::use(kal2), soci::use(from), soci::use(to));
    // The first type comes from the calendar. The second is the plan group's own entry if there is
    // one, otherwise the calendar's plan type.
    std::map<std::string, std::pair<std::string, std::string>> types;  // day -> type, plan type
    each_row(st, [&] {
        types[text(day)] = {text(ttp), own.ind == soci::i_ok ? text(own) : text(ptp)};
    });
    // An empty result of add_days ends the loop too; without that test it would compare as smaller
    // than the last day and the loop would go on.
    for (std::string dt = data.from; !dt.empty() && dt <= data.to; dt = add_days(dt, 1)) {
        ReportDay r;
        r.date = dt;
        CalendarDay cd;
        if (calendar_day(dt, cd)) r.weekday = cd.weekday;
        const auto it = types.find(dt);
        // A date without a calendar row keeps an empty type and can then be marked as weekend only
        // through its weekday.
        if (it != types.end()) r.day_type = it->second.second;
        const std::string ttp_of_day = it != types.end() ? it->second.first : "";
        // Either type can make the day a holiday, so the plan group's own entry does not hide one:
        // calendar type FT with an own entry SO gives day type SO and sets both holiday and
        // weekend.
        r.holiday = ttp_of_day == "FT" || r.day_type == "FT";
        r.weekend = r.weekday >= 6 || r.day_type == "SA" || r.day_type == "SO";
        data.days.push_back(r);
    }
}

// Loads the places and kinds assigned to the plan group. The left join keeps a place that has no
// row in Qnd705Eso. The persons stay empty until collect_persons fills them.
void read_units(db::Connection& c, ReportData& data) {
    const db::Dialect& d = c.dialect();
    std::string plg = data.group.plg;
    TextOut eso, esa, pgz_txt, eso_txt;
    soci::statement st =
        (c.sql().prepare << "select PgzEso, PgzEsa, PgzTxt, EsoTxt from Qnd712Pgz"
                            " left join Qnd705Eso on EsoEso = PgzEso where PgzPlg = :p1"
                            " order by " +
                                d.binary_order("PgzEso") + ", " + d.binary_order("PgzEsa"),
         soci::into(eso.value, eso.ind), soci::into(esa.value, esa.ind),
         soci::into(pgz_txt.value, pgz_txt.ind), soci::into(eso_txt.value, eso_txt.ind),
         soci::use(plg));
    each_row(st, [&] {
        // The place is filtered here rather than in the statement, so the query and its bound
        // values are the same with and without --place.
        if (!data.place.empty() && text(eso) != data.place) return;
        data.units.push_back({text(eso), text(esa), text(eso_txt), text(pgz_txt), {}});
    });
}

// Loads the staffing sums of the period, one per requirement band and day. They arrive unsorted;
// read_report sorts them once the counts of the proposals are in.
void read_sums(db::Connection& c, ReportData& data) {
    const db::Dialect& d = c.dialect();
    std::string plg = data.group.plg, from = data.from, to = data.to;
    TextOut day, eso, esa, bsz, ttp;
    IntOut szv, szb, asw, sol, min, max, ist, htg, htv, htn, fkt;
    soci::statement st =
        (c.sql().prepare << "select " + d.date_out("BsmBdt") +
                                ", BsmEso, BsmEsa, BsmBsz, BsmTtp, BsmSzv, BsmSzb, BsmAsw, BsmSol,"
                                " BsmMin, BsmMax, BsmIst, BsmHtg, BsmHtv, BsmHtn, BsmFkt"
                                " from Qnd725Bsm where BsmPlg = :p1" +
                                in_period(d, "BsmBdt"),
         soci::into(day.value, day.ind), soci::into(eso.value, eso.ind),
         soci::into(esa.value, esa.ind), soci::into(bsz.value, bsz.ind),
         soci::into(ttp.value, ttp.ind), soci::into(szv.value, szv.ind),
         soci::into(szb.value, szb.ind), soci::into(asw.value, asw.ind),
         soci::into(sol.value, sol.ind), soci::into(min.value, min.ind),
         soci::into(max.value, max.ind), soci::into(ist.value, ist.ind),
         soci::into(htg.value, htg.ind), soci::into(htv.value, htv.ind),
         soci::into(htn.value, htn.ind), soci::into(fkt.value, fkt.ind), soci::use(plg),
         soci::use(from), soci::use(to));
    each_row(st, [&] {
        if (!data.place.empty() && text(eso) != data.place) return;
        // The inner braces form the band key: place, kind, date, szv and asw. szb and bsz stay
        // outside it, so sums that differ only in those share a key.
        BandSum s{{text(eso), text(esa), text(day), szv.get(), asw.get()},
                  szb.get(),
                  text(bsz),
                  text(ttp),
                  sol.get(),
                  min.get(),
                  max.get(),
                  ist.get(),
                  htg.get(),
                  htv.get(),
                  htn.get(),
                  fkt.get(),
                  0,
                  0};
        data.sums.push_back(std::move(s));
    });
}

// Loads the plan rows of the period. Their place and kind also bring persons into the rosters,
// even without an assignment.
void read_staffings(db::Connection& c, ReportData& data) {
    const db::Dialect& d = c.dialect();
    std::string plg = data.group.plg, from = data.from, to = data.to;
    TextOut pnr, day, eso, esa, bsz, sts, fc1, fc2, fc3;
    IntOut szv, szb, asw, fnr, akt;
    soci::statement st =
        (c.sql().prepare
             << "select BdpPnr, " + d.date_out("BdpBdt") +
                    ", BdpEso, BdpEsa, BdpBsz, BdpSts, BdpFc1, BdpFc2, BdpFc3, BdpSzv,"
                    " BdpSzb, BdpAsw, BdpFnr, BdpAkt from Qnd730Bdp where BdpPlg = :p1" +
                    in_period(d, "BdpBdt"),
         soci::into(pnr.value, pnr.ind), soci::into(day.value, day.ind),
         soci::into(eso.value, eso.ind), soci::into(esa.value, esa.ind),
         soci::into(bsz.value, bsz.ind), soci::into(sts.value, sts.ind),
         soci::into(fc1.value, fc1.ind), soci::into(fc2.value, fc2.ind),
         soci::into(fc3.value, fc3.ind), soci::into(szv.value, szv.ind),
         soci::into(szb.value, szb.ind), soci::into(asw.value, asw.ind),
         soci::into(fnr.value, fnr.ind), soci::into(akt.value, akt.ind), soci::use(plg),
         soci::use(from), soci::use(to));
    each_row(st, [&] {
        if (!data.place.empty() && text(eso) != data.place) return;
        Staffing s{text(pnr),
                   text(day),
                   text(eso),
                   text(esa),
                   text(bsz),
                   text(sts),
                   szv.get(),
                   szb.get(),
                   asw.get(),
                   fnr.get(),
                   {code(fc1), code(fc2), code(fc3)},
                   akt.get() != 9999};
        data.staffings.push_back(std::move(s));
    });
    // Counted after the place filter, so with --place the number covers that place only.
    data.plan_rows = static_cast<long>(data.staffings.size());
}

// The persons assigned to a place and kind of the plan group in the period.
void read_assigned(db::Connection& c, ReportData& data,
                   std::map<std::pair<std::string, std::string>, std::set<std::string>>& out) {
    // An assignment counts if it overlaps the period at all; a null PbvGbi means it has no end.
    // For 20240304 to 20240310, one that ends on 20240304 still counts, one that starts on
    // 20240311 does not. Rows with a null PbvAwp drop out as well, since SQL does not treat null
    // <> 3 as true.
    const db::Dialect& d = c.dialect();
    std::string plg = data.group.plg, from = data.from, to = data.to;
    TextOut pnr, eso, esa;
    soci::statement st =
        (c.sql().prepare << "select PbvPnr, PbvEso, PbvEsa from Qnd710Pbv, Qnd712Pgz"
                            " where PgzPlg = :p1 and PbvEso = PgzEso and PbvEsa = PgzEsa"
                            " and PbvAwp <> 3 and (PbvGbi is null or PbvGbi >= " +
                                d.date_in(":p2") + ") and PbvGvo <= " + d.date_in(":p3"),
         soci::into(pnr.value, pnr.ind), soci::into(eso.value, eso.ind),
         soci::into(esa.value, esa.ind), soci::use(plg), soci::use(from), soci::use(to));
    // The set takes a person once, however many assignments to the unit fall into the period. No
    // place filter is applied here; collect_persons skips the other places when it adds units.
    each_row(st, [&] { out[{text(eso), text(esa)}].insert(text(pnr)); });
}

// Loads the day messages of persons with an assignment to a unit of the plan group, at whatever
// time. The subquery only tests membership, so several assignments of one person do not repeat a
// message, as a join would.
void read_messages(db::Connection& c, ReportData& data) {
    const db::Dialect& d = c.dialect();
    std::string plg = data.group.plg, from = data.from, to = data.to;
    TextOut pnr, day, tgb, htv, htn;
    soci::statement st =
        (c.sql().prepare << "select TagPnr, " + d.date_out("TagTag") +
                                ", TagTgb, TagHtv, TagHtn from Qnd327Tag where TagPnr in"
                                " (select PbvPnr from Qnd710Pbv, Qnd712Pgz where PgzPlg = :p1"
                                " and PbvEso = PgzEso and PbvEsa = PgzEsa)" +
                                in_period(d, "TagTag"),
         soci::into(pnr.value, pnr.ind), soci::into(day.value, day.ind),
         soci::into(tgb.value, tgb.ind), soci::into(htv.value, htv.ind),
         soci::into(htn.value, htn.ind), soci::use(plg), soci::use(from), soci::use(to));
    each_row(st, [&] {
        data.messages.push_back({text(pnr), text(day), {code(tgb), code(htv), code(htn)}});
    });
}

// Loads the error rows of the plan group. Rows without a date belong to no day and are reported
// for every period.
void read_errors(db::Connection& c, ReportData& data) {
    const db::Dialect& d = c.dialect();
    std::string plg = data.group.plg, from = data.from, to = data.to;
    TextOut kng, pnr, eso, esa, knz, day, erf, dat;
    IntOut lfn, fnr, ztv, ztb;
    soci::statement st =
        (c.sql().prepare << "select ErrKng, ErrPnr, ErrEso, ErrEsa, ErrKnz, " +
                                d.date_out("ErrBdt") + ", ErrErf, " + d.stamp_out("ErrDat") +
                                ", ErrLfn, ErrFnr, ErrZtv, ErrZtb from Qnd746Err"
                                " where ErrPlg = :p1 and (ErrBdt is null or (ErrBdt >= " +
                                d.date_in(":p2") + " and ErrBdt <= " + d.date_in(":p3") + "))",
         soci::into(kng.value, kng.ind), soci::into(pnr.value, pnr.ind),
         soci::into(eso.value, eso.ind), soci::into(esa.value, esa.ind),
         soci::into(knz.value, knz.ind), soci::into(day.value, day.ind),
         soci::into(erf.value, erf.ind), soci::into(dat.value, dat.ind),
         soci::into(lfn.value, lfn.ind), soci::into(fnr.value, fnr.ind),
         soci::into(ztv.value, ztv.ind), soci::into(ztb.value, ztb.ind), soci::use(plg),
         soci::use(from), soci::use(to));
    each_row(st, [&] {
        // With --place, an error row that names no place is left out too.
        if (!data.place.empty() && text(eso) != data.place) return;
        // Here fnr comes before lfn, the other way round than in the select; the members, not the
        // columns, set this order.
        data.errors.push_back({text(kng), text(pnr), text(eso), text(esa), text(knz), text(day),
                               text(erf), text(dat), fnr.get(), lfn.get(), ztv.get(), ztb.get()});
    });
}

// The open optimisation proposals of the period that touch the plan group:
// its own, and those of others that leave or enter one of its places (they
// count in its bands as well).
std::vector<Proposal> read_proposals(db::Connection& c, const ReportData& data) {
    const db::Dialect& d = c.dialect();
    // The same key is bound three times, for the group itself and for the two place subqueries.
    // Binding goes by position, so the placeholder names p4 and p5 carry no meaning, and the
    // period has to stay last.
    std::string plg = data.group.plg, plg2 = plg, plg3 = plg, from = data.from, to = data.to;
    TextOut key, pnr, day, bdk_plg, dat, eso, esa, bsz, oso, osa, osz;
    IntOut szv, szb, asw, osv, osb, osw, fnr;
    soci::statement st =
        (c.sql().prepare << "select BdkKey, BdkPnr, " + d.date_out("BdkBdt") + ", BdkPlg, " +
                                d.stamp_out("BdkDat") +
                                ", BdkEso, BdkEsa, BdkBsz, BdkOso, BdkOsa, BdkOsz, BdkSzv, BdkSzb,"
                                " BdkAsw, BdkOsv, BdkOsb, BdkOsw, BdkFnr from Qnd735Bdk"
                                " where BdkSta = 9 and BdkErf = 'OPTIMIERUNG' and BdkLfd < 999"
                                " and (BdkPlg = :p1 or BdkEso in " +
                                group_places(":p4") + " or BdkOso in " + group_places(":p5") + ")" +
                                in_period(d, "BdkBdt"),
         soci::into(key.value, key.ind), soci::into(pnr.value, pnr.ind),
         soci::into(day.value, day.ind), soci::into(bdk_plg.value, bdk_plg.ind),
         soci::into(dat.value, dat.ind), soci::into(eso.value, eso.ind),
         soci::into(esa.value, esa.ind), soci::into(bsz.value, bsz.ind),
         soci::into(oso.value, oso.ind), soci::into(osa.value, osa.ind),
         soci::into(osz.value, osz.ind), soci::into(szv.value, szv.ind),
         soci::into(szb.value, szb.ind), soci::into(asw.value, asw.ind),
         soci::into(osv.value, osv.ind), soci::into(osb.value, osb.ind),
         soci::into(osw.value, osw.ind), soci::into(fnr.value, fnr.ind), soci::use(plg),
         soci::use(plg2), soci::use(plg3), soci::use(from), soci::use(to));
    std::vector<Proposal> out;
    // No place filter here: attach_proposals must count the proposals of other groups and places
    // before it narrows the list.
    each_row(st, [&] {
        out.push_back({text(key), text(pnr), text(day), text(bdk_plg), text(dat), text(eso),
                       text(esa), text(bsz), szv.get(), szb.get(), asw.get(), text(oso), text(osa),
                       text(osz), osv.get(), osb.get(), osw.get(), fnr.get()});
    });
    return out;
}

// Counts every proposal into the bands it leaves and enters, as the planner
// counts them, and keeps those of the plan group (and place).
void attach_proposals(ReportData& data, const std::vector<Proposal>& all) {
    struct Counts {
        int32_t leaving = 0, entering = 0, leaving_clean = 0, entering_clean = 0;
    };
    // Gathers the counts per band first, so each sum needs a single lookup afterwards instead of a
    // pass over the proposals.
    std::map<BandKey, Counts> counts;
    for (const Proposal& p : all) {
        // Both references stay valid because inserting into a std::map does not move its elements.
        // If the two keys are equal, they name the same counter, which then gets one leaving and
        // one entering.
        Counts& from = counts[{p.eso, p.esa, p.date, p.szv, p.asw}];
        Counts& to = counts[{p.oso, p.osa, p.date, p.osv, p.osw}];
        ++from.leaving;
        ++to.entering;
        // The clean counts are a subset of the totals: two proposals that leave a band, one of
        // them clean, give leaving 2 and leaving_clean 1.
        from.leaving_clean += p.clean() ? 1 : 0;
        to.entering_clean += p.clean() ? 1 : 0;
        const bool in_place = data.place.empty() || p.eso == data.place || p.oso == data.place;
        // The counts above include proposals of other plan groups, but the list shows the group's
        // own only. With a place it is enough that one side of the move lies there.
        if (p.plg == data.group.plg && in_place) data.proposals.push_back(p);
    }
    // Sums with the same key receive the same counts. Counts for a band without a sum in the
    // period are dropped.
    for (BandSum& s : data.sums) {
        const auto it = counts.find(s.key);
        if (it == counts.end()) continue;
        s.leaving = it->second.leaving;
        s.entering = it->second.entering;
        s.leaving_clean = it->second.leaving_clean;
        s.entering_clean = it->second.entering_clean;
    }
}

// The latest trace an optimisation left in the period: its error rows carry
// the user, its proposals only the time.
void find_optimisation(ReportData& data) {
    for (const ErrorRow& e : data.errors) {
        // The stamps are compared as text, and an equal one does not replace what was found
        // before. An empty stamp never wins.
        if (e.kng != "PLANO" || e.stamp <= data.group.optimised) continue;
        data.group.optimised = e.stamp;
        data.group.optimiser = e.user;
    }
    // Must follow attach_proposals, which fills this list. A newer proposal clears the user, as
    // the name found so far belongs to an older run: an error row of 10:00 and a proposal of 10:05
    // give 10:05 without a name, a proposal of 09:55 changes nothing.
    for (const Proposal& p : data.proposals) {
        if (p.stamp <= data.group.optimised) continue;
        data.group.optimised = p.stamp;
        data.group.optimiser.clear();
    }
}

// Every person with an assignment, a plan row or an error row at a place
// and kind gets a roster line there.
void collect_persons(db::Connection& c, ReportData& data) {
    std::map<std::pair<std::string, std::string>, std::set<std::string>> persons;
    read_assigned(c, data, persons);
    for (const Staffing& s : data.staffings) persons[{s.eso, s.esa}].insert(s.pnr);
    // An error row without a person adds nothing to a roster.
    for (const ErrorRow& e : data.errors)
        if (!e.pnr.empty()) persons[{e.eso, e.esa}].insert(e.pnr);
    // Holds the units read from the plan group's table, so that the loops below add only those
    // that are absent there.
    std::set<std::pair<std::string, std::string>> known;
    for (const ReportUnit& u : data.units) known.insert({u.eso, u.esa});
    // Plan rows and sums of a place and kind that lost its assignment still show.
    for (const auto& [unit, names] : persons)
        if (!known.count(unit) && (data.place.empty() || unit.first == data.place))
            data.units.push_back({unit.first, unit.second, "", "", {}});
    // The sums were already filtered by place when read. The insert lets the first of several sums
    // add the unit; the test against persons skips units the loop above has added without entering
    // them in known.
    for (const BandSum& s : data.sums)
        if (known.insert({s.key.eso, s.key.esa}).second && !persons.count({s.key.eso, s.key.esa}))
            data.units.push_back({s.key.eso, s.key.esa, "", "", {}});
    // Units added above stand at the end of the vector, so the order of the query no longer holds
    // and is restored here.
    std::sort(data.units.begin(), data.units.end(), [](const ReportUnit& a, const ReportUnit& b) {
        return std::tie(a.eso, a.esa) < std::tie(b.eso, b.esa);
    });
    for (ReportUnit& u : data.units) {
        const auto it = persons.find({u.eso, u.esa});
        // The set is ordered and free of duplicates, so the roster comes out sorted by personnel
        // number.
        if (it != persons.end()) u.persons.assign(it->second.begin(), it->second.end());
    }
}

}  // namespace

// Tries the form with the newer columns first. Only an unknown column leads to the second query;
// other failures, and a group that does not exist, are returned at once, so the caller can tell
// RC_NO_DATA from an error.
int32_t read_group(db::Connection& c, const std::string& plg, ReportGroup& out) {
    const int32_t rc = db::guarded([&] { return read_group_form(c, plg, true, out); });
    if (rc != db::RC_UNKNOWN_COLUMN) return rc;
    // An older database: the plan-group table has no PlgOpt and PlgOpl.
    return db::guarded([&] { return read_group_form(c, plg, false, out); });
}

// Finds the first and last day that has staffing sums for the group. from and to are written only
// when the result is RC_OK.
int32_t read_sum_period(db::Connection& c, const std::string& plg, std::string& from,
                        std::string& to) {
    return db::guarded([&] {
        const db::Dialect& d = c.dialect();
        std::string key = plg;
        TextOut first, last;
        soci::statement st =
            (c.sql().prepare << "select " + d.date_out("min(BsmBdt)") + ", " +
                                    d.date_out("max(BsmBdt)") +
                                    " from Qnd725Bsm where BsmPlg = :p1",
             soci::into(first.value, first.ind), soci::into(last.value, last.ind), soci::use(key));
        const int32_t rc = db::fetch_single(st);
        if (rc != db::RC_OK) return rc;
        // min and max without grouping return one row even if nothing matches, with both values
        // null. That row is turned into RC_NO_DATA; testing one of them is enough, as they are
        // null together.
        if (first.ind == soci::i_null) return db::RC_NO_DATA;
        from = text(first);
        to = text(last);
        return rc;
    });
}

// Unlike the two functions above, this one is not run through db::guarded: a failed query leaves
// as an exception, and false means only that no row matched.
bool place_of_group(db::Connection& c, const std::string& plg, const std::string& eso) {
    std::string key = plg, place = eso;
    int n = 0;
    c.sql() << "select count(*) from Qnd712Pgz where PgzPlg = :p1 and PgzEso = :p2", soci::into(n),
        soci::use(key), soci::use(place);
    return n > 0;
}

// Expects a fresh ReportData with group and period filled in, since the readers append; a second
// call on the same data would double the rows.
void read_report(db::Connection& c, ReportData& data) {
    read_days(c, data);
    read_units(c, data);
    read_sums(c, data);
    read_staffings(c, data);
    read_messages(c, data);
    read_errors(c, data);
    // Needs the sums to be loaded, because it writes the counts into them.
    attach_proposals(data, read_proposals(c, data));
    find_optimisation(data);
    collect_persons(c, data);
    // The date comes last, so the days of one band stand next to each other in ascending order:
    // szv 360 on the 1st and 2nd, then szv 840 on the 1st. szb and bsz come before it, which keeps
    // bands apart that share a key.
    std::sort(data.sums.begin(), data.sums.end(), [](const BandSum& a, const BandSum& b) {
        return std::tie(a.key.eso, a.key.esa, a.key.szv, a.key.asw, a.szb, a.bsz, a.key.date) <
               std::tie(b.key.eso, b.key.esa, b.key.szv, b.key.asw, b.szb, b.bsz, b.key.date);
    });
}

}  // namespace staffomat::tools
