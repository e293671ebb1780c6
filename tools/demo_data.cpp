#include "demo_data.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "plan_data.hpp"

namespace staffomat::tools {

namespace {

constexpr const char* DEMO_CALENDAR = "K1";
constexpr int EARLY_FROM = 360, EARLY_TO = 840;   // 06:00-14:00
constexpr int LATE_FROM = 840, LATE_TO = 1320;    // 14:00-22:00
constexpr int NIGHT_FROM = 1320, NIGHT_TO = 360;  // 22:00-06:00
constexpr int FLEX_FROM = 420, FLEX_TO = 960;     // 07:00-16:00 flexitime

// Prefix and number, the number padded with zeros to width digits.
std::string numbered_key(const char* prefix, int number, std::size_t width) {
    const std::string digits = std::to_string(number);
    std::string key(prefix);
    if (digits.size() < width) key.append(width - digits.size(), '0');
    key += digits;
    return key;
}

// Plan groups: DEMO alone; of several, DEMO1 .. DEMO9, DEM10 .. DEM99.
std::string plan_group_key(int g, int groups) {
    if (groups == 1) return "DEMO";
    return g + 1 < 10 ? numbered_key("DEMO", g + 1, 0) : numbered_key("DEM", g + 1, 2);
}

// Places of the first plan group ST1, ST2, ...; of a further plan group g,
// S + two digits of g + two of the place.
std::string place_key(int g, int i) {
    if (g == 0) return numbered_key("ST", i + 1, 0);
    return numbered_key("S", g, 2) + numbered_key("", i + 1, 2);
}

std::string kind_key(int i) {
    static const char* names[] = {"PFL", "ASS", "THE", "ORG", "LOG", "SVC", "EMP", "LAB"};
    if (i < 8) return names[i];
    return numbered_key("K", i + 1, 0);
}

std::string person_key(int i) {
    return numbered_key("P", i + 1, 5);
}

// Easter Sunday of a year, 'yyyymmdd' (the Gregorian computus of Meeus,
// Jones and Butcher).
std::string easter_sunday(int year) {
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

}  // namespace

std::vector<std::string> public_holidays(const std::string& from, const std::string& to) {
    std::vector<std::string> out;
    if (from.size() != 8 || to.size() != 8) return out;
    for (int year = std::stoi(from.substr(0, 4)); year <= std::stoi(to.substr(0, 4)); ++year) {
        const std::string y = std::to_string(year);
        const std::string easter = easter_sunday(year);
        for (const std::string& d :
             {y + "0101", add_days(easter, -2), add_days(easter, 1), y + "0501",
              add_days(easter, 39), add_days(easter, 50), y + "1003", y + "1225", y + "1226"})
            if (d >= from && d <= to) out.push_back(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

struct Context {
    PlanBuilder& b;
    const DemoOptions& o;
    std::mt19937 rng;
    int group = 0;         // the plan group being built
    std::string plg;       // its key
    std::string from, to;  // plan period
    std::string cal_from, cal_to;
    long rows = 0;
    int percent(int p) { return static_cast<int>(rng() % 100) < p; }
    std::string place(int i) const { return place_key(group, i); }
};

void build_structure(Context& c) {
    PlanGroupSpec g;
    g.plg = c.plg;
    g.text =
        c.o.plan_groups == 1 ? "Demo hospital" : "Demo hospital " + std::to_string(c.group + 1);
    g.calendar = DEMO_CALENDAR;
    g.horizon_weeks = c.o.weeks;
    g.checks1 = {1, 1, 1, 1, 0, 0};
    g.checks2 = {1, 1, 1, 1, 0, 0};
    g.opt = 1;
    g.opl = 1;
    add_plan_group(c.b, g);
    for (int p = 0; p < c.o.places; ++p) {
        add_place(c.b, c.place(p), c.plg, "Ward " + std::to_string(p + 1));
        for (int k = 0; k < c.o.kinds; ++k)
            add_assignment(c.b, {c.plg, c.place(p), kind_key(k), "Ward/" + kind_key(k),
                                 "KST" + std::to_string(p + 1), 10, 11});
    }
    // A kind of deployment nobody is assigned to (error 1111).
    add_assignment(c.b, {c.plg, c.place(0), "VAK", "Vacant", "KST1", 10, 11});
    // Kinds of deployment are shared by the plan groups.
    if (c.group == 0)
        for (int k = 0; k < c.o.kinds; ++k) require_qualification(c.b, kind_key(k), "EXAM");
}

void build_models(Context& c) {
    add_model(c.b, {"FRUEH", 480, "20000101", "", EARLY_FROM, EARLY_TO, 0, 0, "P30"});
    add_model(c.b, {"SPAET", 480, "20000101", "", LATE_FROM, LATE_TO, 0, 0, "P30"});
    add_model(c.b, {"NACHT", 480, "20000101", "", NIGHT_FROM, NIGHT_TO, 0, 0, "P45"});
    add_model(c.b, {"GLEIT", 480, "20000101", "", 480, 900, FLEX_FROM, FLEX_TO, "P30"});
    // A model whose frame is empty (error 1412 on its days).
    add_model(c.b, {"LEER", 480, "20000101", "", 600, 600, 600, 600, ""});
    add_break(c.b, "P30", 720, 750);
    add_break(c.b, "P45", 120, 165);
    add_cost_rate(c.b, "TARIF1", 32.50);
    add_cost_rate(c.b, "TARIF2", 38.75);
    add_cost_rate(c.b, "TARIF3", 45.10);
}

// Required persons of a band: about as many as the rota brings on an
// average day, varied per place, kind, day type and band so that some bands
// end up under-staffed and some over-staffed.
void build_requirements(Context& c, int persons_per_assignment) {
    const double present = persons_per_assignment * 5.0 / 7.0;
    struct Band {
        const char* bsz;
        int start_at, end_at, asw;
        double share;
    };
    const Band bands[] = {{"F", EARLY_FROM, EARLY_TO, 1, 0.85 * 0.4},
                          {"S", LATE_FROM, LATE_TO, 1, 0.85 * 0.4},
                          {"N", NIGHT_FROM, NIGHT_TO, 1, 0.85 * 0.2},
                          {"V", 480, 720, 2, 0.15},
                          {"B", 720, 960, 2, 0.15}};
    const char* types[] = {"WT", "SA", "SO", "FT"};
    std::uniform_real_distribution<double> vary(0.8, 1.2);
    for (int p = 0; p < c.o.places; ++p)
        for (int k = 0; k < c.o.kinds; ++k)
            for (const char* ttp : types)
                for (const Band& band : bands) {
                    const bool weekday = std::string(ttp) == "WT";
                    const double want = present * band.share * vary(c.rng) * (weekday ? 1.0 : 0.9);
                    const int sol = std::max(1, static_cast<int>(std::lround(want)));
                    const int slack = std::max(1, sol / 5);
                    add_requirement(c.b, {c.plg, c.place(p), kind_key(k), ttp, band.bsz,
                                          band.start_at, band.end_at, sol, std::max(0, sol - slack),
                                          sol + slack, band.asw, 7, weekday ? 1 : 0, ""});
                    ++c.rows;
                }
    // A kind whose requirements are all for another working mode (error 1415).
    add_assignment(c.b, {c.plg, c.place(0), "ZWEI", "Type 2 only", "KST1", 10, 11});
    for (const char* ttp : types)
        add_requirement(c.b, {c.plg, c.place(0), "ZWEI", ttp, "V", 480, 720, 1, 0, 2, 2, 7, 0, ""});
}

const char* shift_model(int person, int week) {
    static const char* rota[] = {"FRUEH", "SPAET", "NACHT", "FRUEH", "SPAET"};
    return rota[(person + week) % 5];
}

void build_person_days(Context& c, int i, const std::string& pnr, bool flexi,
                       const std::string& kst) {
    int day_index = 0;
    for (std::string d = c.cal_from; d <= c.cal_to; d = add_days(d, 1), ++day_index) {
        const int week = day_index / 7;
        // Five days on, two off, shifted per person.
        if ((day_index + i) % 7 >= 5) continue;
        std::string model = flexi ? "GLEIT" : shift_model(i, week);
        if (i % 97 == 13) model = "LEER";
        add_working_day(c.b, pnr, d, model, kst);
        ++c.rows;
        if (c.percent(3)) {
            const int kind = static_cast<int>(c.rng() % 3);
            add_daily_message(c.b, pnr, d, kind == 0 ? "U" : "", kind == 1 ? "AM" : "",
                              kind == 2 ? "PM" : "");
            ++c.rows;
        }
    }
}

void build_person(Context& c, int i) {
    const int assignments = c.o.places * c.o.kinds;
    const int a = i % assignments;
    const std::string pnr = person_key(c.group * c.o.persons + i);
    const std::string eso = c.place(a / c.o.kinds), esa = kind_key(a % c.o.kinds);
    const bool flexi = c.percent(15);
    std::string sst =
        c.percent(92) ? numbered_key("TARIF", 1 + static_cast<int>(c.rng() % 3), 0) : "";
    add_person(c.b,
               {pnr, eso, esa, add_days(c.cal_from, -300), "", flexi ? 2 : 1, flexi ? 2 : 1, sst});
    add_employment(c.b, pnr, add_days(c.cal_from, -300));
    // A few persons with two overlapping employments: the lookup fails (1402).
    if (i % 211 == 7) add_employment(c.b, pnr, add_days(c.cal_from, -100));
    if (c.percent(95)) add_qualification(c.b, pnr, "EXAM");
    // Every 150th person has no working days at all (1411).
    if (i % 150 != 149) build_person_days(c, i, pnr, flexi, "KST" + eso.substr(2));
    c.rows += 3;
}

// Two persons of the "ZWEI" kind in working mode 1: its requirements are
// all for mode 2 (error 1415).
void build_mismatched_persons(Context& c) {
    for (int i = 0; i < 2; ++i) {
        const std::string pnr = c.group == 0
                                    ? numbered_key("Z", i + 1, 0)
                                    : numbered_key("Z", c.group, 2) + std::to_string(i + 1);
        add_person(c.b, {pnr, c.place(0), "ZWEI", add_days(c.cal_from, -300), "", 1, 1, ""});
        add_qualification(c.b, pnr, "EXAM");
        build_person_days(c, i, pnr, false, "KST1");
    }
}

}  // namespace

DemoSummary build_demo(PlanBuilder& b, const DemoOptions& o,
                       const std::function<void(long, long)>& progress) {
    Context c{b, o, std::mt19937(o.seed), 0, {}, {}, {}, {}, {}};
    c.from = o.first_day.empty() ? today() : o.first_day;
    c.to = add_days(c.from, o.weeks * 7 - 1);
    c.cal_from = add_days(c.from, -14);
    c.cal_to = add_days(c.to, 14);
    // The shared calendar reaches further, for averaging windows and horizons.
    b.shared_calendar(add_days(c.from, -60), add_days(c.to, 60));
    b.calendar_days(DEMO_CALENDAR, add_days(c.from, -60), add_days(c.to, 60),
                    public_holidays(add_days(c.from, -60), add_days(c.to, 60)));
    build_models(c);
    DemoSummary s;
    const long total = static_cast<long>(o.persons) * o.plan_groups;
    for (c.group = 0; c.group < o.plan_groups; ++c.group) {
        c.plg = plan_group_key(c.group, o.plan_groups);
        s.plan_groups.push_back(c.plg);
        build_structure(c);
        build_requirements(c, std::max(1, o.persons / std::max(1, o.places * o.kinds)));
        for (int i = 0; i < o.persons; ++i) {
            build_person(c, i);
            const long done = static_cast<long>(c.group) * o.persons + i + 1;
            if (progress && (i % 50 == 0 || done == total)) progress(done, total);
        }
        build_mismatched_persons(c);
    }
    s.plan_group = s.plan_groups.front();
    s.first_day = c.from;
    s.last_day = c.to;
    s.rows = c.rows;
    return s;
}

}  // namespace staffomat::tools
