/*
 * Reads what the quality measure needs from the plan database into one QualityData: bands, plan
 * rows, proposals, rule switches and facts about persons. Each reader binds its variables to a
 * statement once and copies them into a record after every fetch. Dates leave the database as text
 * and become day numbers, so that the rules can compare days and add to them as integers. Nullable
 * columns go through coalesce, because SOCI throws when a null arrives without an indicator.
 */
#include "quality_data.hpp"

#include <soci/soci.h>

#include <exception>

#include "plan_builder.hpp"

namespace staffomat::bench {

namespace {

// Days stored as dates (PostgreSQL) or ISO text (SQLite) come out as text.
std::string day_text(const char* column) {
    // Ten characters hold a date such as 2024-03-01; day_number() then drops the dashes.
    return std::string("cast(") + column + " as varchar(10))";
}

// The last column is BsmIst less BsmHtg and less the smaller of BsmHtv and BsmHtn. With 10, 2, 3
// and 1 the band counts as staffed by 10 - 2 - 1 = 7. The full sort order makes the sequence of
// bands repeatable from run to run.
void read_bands(soci::session& sql, QualityData& d, const std::string& from,
                const std::string& to) {
    std::string day, eso, esa;
    int szv = 0, szb = 0, asw = 0, sol = 0, min = 0, staffed = 0;
    soci::statement st =
        (sql.prepare << "select " + day_text("BsmBdt") +
                            ",BsmEso,BsmEsa,BsmSzv,coalesce(BsmSzb,0),BsmAsw,coalesce(BsmSol,0),"
                            "coalesce(BsmMin,0),coalesce(BsmIst,0)-coalesce(BsmHtg,0)-"
                            "(case when coalesce(BsmHtv,0)<coalesce(BsmHtn,0) then "
                            "coalesce(BsmHtv,0) else coalesce(BsmHtn,0) end)"
                            " from Qnd725Bsm where BsmPlg=:plg and BsmBdt>=:f and BsmBdt<=:t"
                            " order by BsmBdt,BsmEso,BsmEsa,BsmSzv,BsmAsw",
         soci::use(d.plg), soci::use(from), soci::use(to), soci::into(day), soci::into(eso),
         soci::into(esa), soci::into(szv), soci::into(szb), soci::into(asw), soci::into(sol),
         soci::into(min), soci::into(staffed));
    st.execute();
    while (st.fetch())
        d.bands.push_back({day_number(day), eso, esa, szv, szb, asw, sol, min, staffed});
}

// Unlike the bands, the rows are not limited to d.plg: a person's rows from other plan groups are
// read as well. The flag for the codes is 0 only if all three equal blanks; a null makes the
// comparison fail and so counts as coded.
void read_rows(soci::session& sql, QualityData& d, const std::string& from, const std::string& to) {
    PlanRow r;
    std::string day;
    int coded = 0;
    soci::statement st =
        (sql.prepare << "select BdpPnr," + day_text("BdpBdt") +
                            ",BdpEso,BdpEsa,BdpSzv,coalesce(BdpSzb,0),BdpAsw,coalesce(BdpAwp,0),"
                            "coalesce(BdpZtv,0),coalesce(BdpZtb,0),coalesce(BdpAzt,0),BdpAkt,"
                            "coalesce(BdpOsv,0),coalesce(BdpOsb,0),coalesce(BdpSta,0),"
                            "coalesce(BdpRnd,0),coalesce(BdpSts,''),"
                            "case when BdpFc1='   ' and BdpFc2='   ' and BdpFc3='   ' then 0 "
                            "else 1 end from Qnd730Bdp where BdpBdt>=:f and BdpBdt<=:t"
                            " order by BdpPnr,BdpBdt,BdpAkt,BdpEso,BdpEsa,BdpSzv,BdpAsw",
         soci::use(from), soci::use(to), soci::into(r.pnr), soci::into(day), soci::into(r.eso),
         soci::into(r.esa), soci::into(r.szv), soci::into(r.szb), soci::into(r.asw),
         soci::into(r.awp), soci::into(r.ztv), soci::into(r.ztb), soci::into(r.azt),
         soci::into(r.akt), soci::into(r.osv), soci::into(r.osb), soci::into(r.sta),
         soci::into(r.rnd), soci::into(r.sts), soci::into(coded));
    st.execute();
    while (st.fetch()) {
        // day and coded are fetched into helpers because the record holds them in another type.
        // Both must be set before the push, since r is reused and would carry the values of the
        // row before.
        r.day = day_number(day);
        r.coded = coded != 0;
        d.rows.push_back(r);
    }
}

// Proposals that carry an error number are kept, with the number in fnr; the query does not filter
// on it. BdkKey comes last in the order, so several proposals for one person and day follow their
// key.
void read_proposals(soci::session& sql, QualityData& d, const std::string& from,
                    const std::string& to) {
    ProposalRow p;
    std::string day;
    soci::statement st =
        (sql.prepare << "select coalesce(BdkPnr,'')," + day_text("BdkBdt") +
                            ",coalesce(BdkEso,''),coalesce(BdkEsa,''),coalesce(BdkSzv,0),"
                            "coalesce(BdkAsw,0),coalesce(BdkOso,''),coalesce(BdkOsa,''),"
                            "coalesce(BdkOsv,0),coalesce(BdkOsw,0),coalesce(BdkFnr,0)"
                            " from Qnd735Bdk where BdkPlg=:plg and BdkSta=9 and"
                            " BdkErf='OPTIMIERUNG' and BdkLfd<999 and BdkBdt>=:f and BdkBdt<=:t"
                            " order by BdkBdt,BdkPnr,BdkKey",
         soci::use(d.plg), soci::use(from), soci::use(to), soci::into(p.pnr), soci::into(day),
         soci::into(p.eso), soci::into(p.esa), soci::into(p.szv), soci::into(p.asw),
         soci::into(p.oso), soci::into(p.osa), soci::into(p.osv), soci::into(p.osw),
         soci::into(p.fnr));
    st.execute();
    while (st.fetch()) {
        p.day = day_number(day);
        d.proposals.push_back(p);
    }
}

void read_switches(soci::session& sql, QualityData& d) {
    int qu = 0, ar = 0, ru = 0, me = 0;
    sql << "select coalesce(PlgQu2,0),coalesce(PlgAr2,0),coalesce(PlgRu2,0),coalesce(PlgMe2,0)"
           " from Qnd701Plg where PlgPlg=:plg",
        soci::use(d.plg), soci::into(qu), soci::into(ar), soci::into(ru), soci::into(me);
    // A rule is on only at exactly 1; null and any other number leave it off.
    d.rules = {qu == 1, ar == 1, ru == 1, me == 1};
}

// An open end reads as the last representable day.
int end_day(const std::string& text) {
    // With INT_MAX a comparison against the end day holds for any day, so open ranges need no
    // special case. A text that is present but not a date gives 0 instead, which is an end in
    // 1970.
    return text.empty() ? INT_MAX : day_number(text);
}

// Fills the lookups one after the other. Qualifications and assignments are read for all persons,
// whatever their plan group, and only the limits are bound to d.plg. The statements share the
// variables a, b, from and to, so each must be fetched to its end before the next one is executed.
void read_person_facts(soci::session& sql, QualityData& d) {
    std::string a, b, from, to;
    soci::statement kinds = (sql.prepare << "select QeaEsa,QeaQfk from Qnd717Qea order by 1,2",
                             soci::into(a), soci::into(b));
    kinds.execute();
    while (kinds.fetch()) d.kind_qualifications[a].push_back(b);
    soci::statement held = (sql.prepare << "select QzpPnr,QzpQfk," + day_text("QzpVon") +
                                               ",coalesce(" + day_text("QzpBis") +
                                               ",'')"
                                               " from Qnd716Qzp",
                            soci::into(a), soci::into(b), soci::into(from), soci::into(to));
    held.execute();
    while (held.fetch()) d.held[a].push_back({b, day_number(from), end_day(to)});
    std::string eso, esa;
    // Sorted by person and start day, so each person's assignments stand in the order in which
    // they begin.
    soci::statement pbv =
        (sql.prepare << "select PbvPnr," + day_text("PbvGvo") + ",coalesce(" + day_text("PbvGbi") +
                            ",''),PbvEso,PbvEsa"
                            " from Qnd710Pbv order by 1,2",
         soci::into(a), soci::into(from), soci::into(to), soci::into(eso), soci::into(esa));
    pbv.execute();
    while (pbv.fetch()) d.assignments[a].push_back({day_number(from), end_day(to), eso, esa});
    int azk = 0, rzk = 0;
    soci::statement pgz =
        (sql.prepare << "select PgzEso,PgzEsa,coalesce(PgzAzk,0),coalesce(PgzRzk,0)"
                        " from Qnd712Pgz where PgzPlg=:plg",
         soci::use(d.plg), soci::into(eso), soci::into(esa), soci::into(azk), soci::into(rzk));
    pgz.execute();
    while (pgz.fetch()) d.limits[{eso, esa}] = {azk, rzk};
}

}  // namespace

// Takes 20240301 and 2024-03-01 alike, as only the digits count, and returns the days since
// 1970-01-01. Text without exactly eight digits gives 0, which is also the number of 1970-01-01
// itself. Month and day are not checked for their range.
int day_number(std::string_view day) {
    std::string digits;
    for (const char c : day)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() != 8) return 0;
    const int y0 = std::stoi(digits.substr(0, 4)), m = std::stoi(digits.substr(4, 2)),
              dd = std::stoi(digits.substr(6, 2));
    // Days from the civil date (Howard Hinnant's algorithm).
    const int y = m <= 2 ? y0 - 1 : y0;
    // An era is 400 years or 146097 days, after which the calendar repeats. The shift by 399 makes
    // the division round down for negative years.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // The year is counted from March, so the leap day falls at its end and needs no special case.
    // 1 March is day 0; 15 January gives (153 * 10 + 2) / 5 + 14 = 320.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie between 1 March of year 0 and 1970-01-01. For 2024-03-01 era is 5, yoe 24
    // and doe 24 * 365 + 6 = 8766, so the result is 730485 + 8766 - 719468 = 19783.
    return era * 146097 + doe - 719468;
}

QualityData read_quality_data(soci::session& sql, const std::string& plg,
                              const std::string& first_day, const std::string& last_day) {
    QualityData d;
    // Must be set before the readers run, as several of them bind d.plg in their queries.
    d.plg = plg;
    d.first_day = day_number(first_day);
    d.last_day = day_number(last_day);
    const std::string from = tools::iso_day(first_day), to = tools::iso_day(last_day);
    read_bands(sql, d, from, to);
    // The rest check looks at the day before and the day after.
    read_rows(sql, d, tools::iso_day(tools::add_days(first_day, -1)),
              tools::iso_day(tools::add_days(last_day, 1)));
    read_proposals(sql, d, from, to);
    read_switches(sql, d);
    read_person_facts(sql, d);
    return d;
}

// Finds out whether the column PlgOpk exists by using it. Any exception counts as no, not only an
// unknown column. The rollback then also discards whatever the session had not yet committed, so
// call this before such work begins.
bool has_checked_column(soci::session& sql) {
    try {
        long n = 0;
        // A count returns one row even for an empty table, so a lack of data is not mistaken for a
        // missing column.
        sql << "select count(PlgOpk) from Qnd701Plg", soci::into(n);
        return true;
    } catch (const std::exception&) {
        // PostgreSQL leaves the transaction failed after an unknown column.
        try {
            // A failure of the rollback itself is swallowed: the answer is still no.
            sql.rollback();
        } catch (const std::exception&) {
        }
        return false;
    }
}

}  // namespace staffomat::bench
