#include "plan/rules.hpp"

#include <string>

#include "frame/clock.hpp"
#include "plan/besetzung.hpp"

namespace staffomat {

namespace {

constexpr std::size_t MAX_SPANS = 20;
constexpr const char* NO_CODE = "   ";

Text<14> stamp_at(std::string_view tag, int32_t minuten) {
    std::string s(tag);
    s += time_from_minutes(minuten).view();
    return Text<14>(s);
}

// Minutes between the times of day of two stamps (the digits after the day).
int32_t stamp_length(const Stamps& s) {
    const int32_t von = minutes_from_time(s.start.view().size() > 8 ? s.start.c_str() + 8 : "");
    const int32_t bis = minutes_from_time(s.end.view().size() > 8 ? s.end.c_str() + 8 : "");
    return Zeitanteil_Berechnen(von, bis, von, bis);
}

// A span of the day's union with its stamps.
struct DaySpan {
    Span span;
    Stamps stamps;
};

int32_t union_minutes(const std::vector<DaySpan>& liste) {
    int32_t summe = 0;
    Stamps aktuell;
    for (const auto& s : liste) {
        if (s.stamps.start >= aktuell.end) {
            summe += stamp_length(aktuell);
            aktuell = s.stamps;
        } else if (s.stamps.end > aktuell.end) {
            aktuell.end = s.stamps.end;
        }
    }
    return summe + stamp_length(aktuell);
}

// Minutes from b to a.
int32_t minutes_between(const Text<14>& a, const Text<14>& b) {
    return seconds_between(a.c_str(), b.c_str()) / 60;
}

}  // namespace

bool NextDays::knows(std::string_view day) const {
    for (const auto& [d, next] : known_)
        if (d.view() == day) return true;
    return false;
}

Text<8> NextDays::after(std::string_view day) const {
    for (const auto& [d, next] : known_)
        if (d.view() == day) return next;
    return Text<8>(day);
}

Span band_of(const PnrSatz& p, const BssSatz& bss) {
    if (bss.BssAsw == ASW_EIGENE_ZEIT) return {p.Aw3Von, p.Aw3Bis};
    return {bss.BssVon, bss.BssBis};
}

Span working_time_of(const PnrSatz& p) {
    if (p.Awp == AWP_EIGENE_ZEIT) return {p.Aw3Von, p.Aw3Bis};
    return {p.ArbVon, p.ArbBis};
}

Span span_of(const BdpSatz& row) {
    const bool aw3 = row.BdpAwp == AWP_EIGENE_ZEIT && row.BdpAsw == ASW_EIGENE_ZEIT;
    return aw3 ? Span{row.BdpOsv, row.BdpOsb} : Span{row.BdpSzv, row.BdpSzb};
}

Span day_span_of(const BdpSatz& row) {
    return row.BdpAsw == ASW_EIGENE_ZEIT ? Span{row.BdpOsv, row.BdpOsb}
                                         : Span{row.BdpSzv, row.BdpSzb};
}

bool ends_next_day(Span s) {
    return s.von > s.bis;
}

Stamps stamps_of(std::string_view day, Span s, const NextDays& next_days) {
    Stamps st;
    st.start = stamp_at(day, s.von);
    const Text<8> endtag = ends_next_day(s) ? next_days.after(day) : Text<8>(day);
    st.end = stamp_at(endtag, s.bis);
    return st;
}

void judge_neighbours(PnrSatz& p, const std::vector<BdpSatz>& rows, const Stamps& neu,
                      const NextDays& next_days) {
    for (const BdpSatz& row : rows) {
        const Stamps r = stamps_of(row.BdpBdt, span_of(row), next_days);
        if (neu.end > r.start && r.end > neu.start) p.Mehrfach = 1;
        if (neu.start >= r.end) p.VorEnde = r.end;
        if (r.start >= neu.end) p.NchBeginn = r.start;
    }
}

int32_t day_union_minutes(std::string_view day, const std::vector<BdpSatz>& day_rows, Span n,
                          const NextDays& next_days) {
    const DaySpan working{n, stamps_of(day, n, next_days)};
    std::vector<DaySpan> liste;
    liste.reserve(MAX_SPANS);
    bool n_drin = false;
    int32_t von_davor = 0;
    for (const BdpSatz& row : day_rows) {
        const Span s = day_span_of(row);
        if (!n_drin && liste.size() < MAX_SPANS && s.von > n.von && n.von >= von_davor) {
            liste.push_back(working);
            n_drin = true;
        }
        if (liste.size() < MAX_SPANS) liste.push_back({s, stamps_of(day, s, next_days)});
        von_davor = s.von;
    }
    if (!n_drin && liste.size() < MAX_SPANS) liste.push_back(working);
    return union_minutes(liste);
}

bool within_daily_limit(const PnrSatz& p) {
    int32_t faktor = 1;
    int32_t teiler = 1;
    if (p.Fc1 != NO_CODE) {
        faktor = 0;
    } else if (p.Fc2 != NO_CODE) {
        teiler = 2;
        if (p.Fc3 != NO_CODE) faktor = 0;
    }
    return p.TagArbZt * faktor / teiler <= p.Azk * 60;
}

bool rest_kept(const PnrSatz& p, const BssSatz& bss, std::string_view band_end_day) {
    const int32_t r = p.Rzk * 60;
    const bool streng =
        p.Awp == AWP_STRENG || (p.Awp == AWP_EIGENE_ZEIT && bss.BssAsw == ASW_BESTER_ANTEIL);
    // Under the lenient rule a short gap counts as a split shift, not as rest.
    auto verletzt = [&](int32_t luecke) {
        return streng ? luecke < r : (luecke < r && luecke > r / 2);
    };
    const Span band = band_of(p, bss);
    if (!p.VorEnde.empty() &&
        verletzt(minutes_between(stamp_at(p.Dat.view(), band.von), p.VorEnde)))
        return false;
    return p.NchBeginn.empty() ||
           !verletzt(minutes_between(p.NchBeginn, stamp_at(band_end_day, band.bis)));
}

bool is_staffing(const BdpSatz& row, const BdpSatz& staffing) {
    return row.BdpBdt == staffing.BdpBdt && row.BdpPlg == staffing.BdpPlg &&
           row.BdpEso == staffing.BdpEso && row.BdpEsa == staffing.BdpEsa &&
           row.BdpSzv == staffing.BdpSzv && row.BdpAsw == staffing.BdpAsw &&
           row.BdpAkt == staffing.BdpAkt;
}

std::vector<BdpSatz> without_staffing(std::vector<BdpSatz> rows, const BdpSatz* leaving) {
    if (leaving == nullptr) return rows;
    std::erase_if(rows, [&](const BdpSatz& r) { return is_staffing(r, *leaving); });
    return rows;
}

int32_t working_minutes_of(const std::vector<BdpSatz>& rows, const BdpSatz& staffing) {
    int32_t minutes = 0;
    for (const BdpSatz& r : rows)
        if (is_staffing(r, staffing)) minutes += r.BdpAzt;
    return minutes;
}

bool qualified(const std::vector<bool>& held) {
    if (held.empty()) return true;
    for (const bool h : held)
        if (h) return true;
    return false;
}

}  // namespace staffomat
