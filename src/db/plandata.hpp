#pragma once
// Plan-data rows (Qnd730Bdp): the single-row operations on the row key and
// the bulk deletes of a period. Below them, the whole-row column binding
// that the plan-data cursors and the proposal statements share: a record's
// columns are described once, in the table's canonical order, and every
// statement that writes or reads a whole row is built from that description.

#include <soci/soci.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "db/client.hpp"
#include "db/dialect.hpp"
#include "db/records.hpp"

namespace staffomat {

// Single rows, matched on the row key (BdpPlg, BdpEso, BdpEsa, BdpPnr,
// BdpBdt, BdpSzv, BdpAsw, BdpAkt). BdpDat is set to the time of the write.
[[nodiscard]] int32_t store_plan_row(const PlanRow& rec);
[[nodiscard]] int32_t update_plan_row(const PlanRow& rec);
// Fills every field (BdpDat included) only on status 0.
[[nodiscard]] int32_t read_plan_row(PlanRow& rec);
[[nodiscard]] int32_t delete_plan_row(const PlanRow& rec);

// Bulk deletes; start_at and end_at are inclusive 'yyyymmdd' days. The NoSts
// deletes remove only the rows planning regenerates (status " " and "D").
[[nodiscard]] int32_t delete_group_plan_rows(std::string_view plg, std::string_view start_at,
                                             std::string_view end_at);
[[nodiscard]] int32_t delete_group_generated_rows(std::string_view plg, std::string_view start_at,
                                                  std::string_view end_at);
[[nodiscard]] int32_t delete_place_generated_rows(std::string_view plg, std::string_view eso,
                                                  std::string_view start_at,
                                                  std::string_view end_at);
[[nodiscard]] int32_t delete_kind_generated_rows(std::string_view plg, std::string_view eso,
                                                 std::string_view esa, std::string_view start_at,
                                                 std::string_view end_at);

}  // namespace staffomat

namespace staffomat::db {

// How a column travels between a record field and a statement.
enum class ColumnKind {
    text,     // text field; an empty text binds as NULL
    day,      // 'yyyymmdd' text, stored as a date
    stamp,    // 'yyyymmddHHMMSS' text; writes set it to the local time of the write
    integer,  // int32_t field
    amount,   // double field
};

// One column of a whole-row statement and the record field behind it.
template <class Rec>
struct RowColumn {
    const char* name = nullptr;
    ColumnKind kind = ColumnKind::text;
    bool nullable = true;  // read with an indicator; otherwise a NULL fails the read
    std::string_view (*get_text)(const Rec&) = nullptr;
    void (*put_text)(Rec&, std::string_view) = nullptr;
    int32_t Rec::*integer = nullptr;
    double Rec::*amount = nullptr;
};

namespace detail {
template <class T>
struct member_of;
template <class C, class M>
struct member_of<M C::*> {
    using record = C;
};
}  // namespace detail

template <auto Field>
RowColumn<typename detail::member_of<decltype(Field)>::record> text_column(
    const char* name, ColumnKind kind = ColumnKind::text, bool nullable = true) {
    using Rec = typename detail::member_of<decltype(Field)>::record;
    RowColumn<Rec> c;
    c.name = name;
    c.kind = kind;
    c.nullable = nullable;
    c.get_text = [](const Rec& r) -> std::string_view { return (r.*Field).view(); };
    c.put_text = [](Rec& r, std::string_view v) { r.*Field = v; };
    return c;
}

template <class Rec>
RowColumn<Rec> int_column(const char* name, int32_t Rec::*field, bool nullable = true) {
    RowColumn<Rec> c;
    c.name = name;
    c.kind = ColumnKind::integer;
    c.nullable = nullable;
    c.integer = field;
    return c;
}

template <class Rec>
RowColumn<Rec> amount_column(const char* name, double Rec::*field) {
    RowColumn<Rec> c;
    c.name = name;
    c.kind = ColumnKind::amount;
    c.amount = field;
    return c;
}

template <class Rec>
std::vector<RowColumn<Rec>> columns_except(const std::vector<RowColumn<Rec>>& cols,
                                           std::initializer_list<std::string_view> names) {
    std::vector<RowColumn<Rec>> kept;
    for (const auto& c : cols) {
        bool skip = false;
        for (auto n : names) skip = skip || n == c.name;
        if (!skip) kept.push_back(c);
    }
    return kept;
}

// The value a write puts into a column: its placeholder, converted for a
// day or a time stamp.
std::string value_expr(const Dialect& d, ColumnKind kind, Placeholders& ph);
// The column as read back: days and time stamps in the records' forms.
std::string select_expr(const Dialect& d, const char* name, ColumnKind kind);

// A record's columns as the inputs of a statement. The buffers live as long
// as the object, which must therefore outlive the statement bound to them.
template <class Rec>
class RowInput {
  public:
    explicit RowInput(std::vector<RowColumn<Rec>> cols)
        : cols_(std::move(cols)), slots_(cols_.size()) {}
    RowInput(const RowInput&) = delete;
    RowInput& operator=(const RowInput&) = delete;

    const std::vector<RowColumn<Rec>>& columns() const { return cols_; }

    // Binds the buffer of column i as the statement's next input.
    void bind(soci::statement& st, std::size_t i) {
        Slot& s = slots_[i];
        if (cols_[i].kind == ColumnKind::integer)
            st.exchange(soci::use(s.integer));
        else if (cols_[i].kind == ColumnKind::amount)
            st.exchange(soci::use(s.amount));
        else
            st.exchange(soci::use(s.text.value, s.text.ind));
    }

    // A time-stamp column takes the time of this call, not the record's field.
    void set(const Rec& r) {
        const Text<14> now = local_stamp_now();
        stamp_ = now;
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            const RowColumn<Rec>& c = cols_[i];
            if (c.kind == ColumnKind::integer)
                slots_[i].integer = r.*c.integer;
            else if (c.kind == ColumnKind::amount)
                slots_[i].amount = r.*c.amount;
            else if (c.kind == ColumnKind::stamp)
                slots_[i].text.set(now.view());
            else
                slots_[i].text.set(c.get_text(r));
        }
    }

    // The time the last set() gave the time-stamp columns.
    const Text<14>& stamp() const { return stamp_; }

  private:
    struct Slot {
        TextIn text;
        int32_t integer = 0;
        double amount = 0.0;
    };
    std::vector<RowColumn<Rec>> cols_;
    std::vector<Slot> slots_;
    Text<14> stamp_;
};

// Builds "insert into <table> (...) values (...)" over every column of in
// and binds in's buffers in that order, numbering the values on from ph.
template <class Rec>
std::string bind_insert(soci::statement& st, const Dialect& d, std::string_view table,
                        RowInput<Rec>& in, Placeholders& ph) {
    std::string names;
    std::string values;
    for (std::size_t i = 0; i < in.columns().size(); ++i) {
        const RowColumn<Rec>& c = in.columns()[i];
        if (i > 0) {
            names += ',';
            values += ',';
        }
        names += c.name;
        values += value_expr(d, c.kind, ph);
        in.bind(st, i);
    }
    std::string sql = "insert into ";
    sql.append(table).append(" (").append(names).append(") values (").append(values);
    return sql + ")";
}

// The same as the whole statement.
template <class Rec>
std::string bind_insert(soci::statement& st, const Dialect& d, std::string_view table,
                        RowInput<Rec>& in) {
    Placeholders ph;
    return bind_insert(st, d, table, in, ph);
}

// A record's columns as the outputs of a select.
template <class Rec>
class RowOutput {
  public:
    explicit RowOutput(std::vector<RowColumn<Rec>> cols)
        : cols_(std::move(cols)), slots_(cols_.size()) {}
    RowOutput(const RowOutput&) = delete;
    RowOutput& operator=(const RowOutput&) = delete;

    std::string select_list(const Dialect& d) const {
        std::string list;
        for (const auto& c : cols_) {
            if (!list.empty()) list += ',';
            list += select_expr(d, c.name, c.kind);
        }
        return list;
    }

    // Binds every column as an output, in order.
    void bind(soci::statement& st) {
        for (std::size_t i = 0; i < cols_.size(); ++i) bind_one(st, cols_[i], slots_[i]);
    }

    // Copies the fetched row into the record: only the fields of these columns.
    void get(Rec& r) const {
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            const RowColumn<Rec>& c = cols_[i];
            if (c.kind == ColumnKind::integer)
                r.*c.integer = slots_[i].integer.get();
            else if (c.kind == ColumnKind::amount)
                r.*c.amount = slots_[i].amount.get();
            else
                c.put_text(r, slots_[i].text.get());
        }
    }

  private:
    struct Slot {
        TextOut text;
        IntOut integer;
        DoubleOut amount;
    };

    static void bind_one(soci::statement& st, const RowColumn<Rec>& c, Slot& s) {
        // Without an indicator SOCI refuses a NULL, which is what a column
        // that must never be NULL asks for.
        if (c.kind == ColumnKind::integer) {
            if (c.nullable)
                st.exchange(soci::into(s.integer.value, s.integer.ind));
            else
                st.exchange(soci::into(s.integer.value));
        } else if (c.kind == ColumnKind::amount) {
            if (c.nullable)
                st.exchange(soci::into(s.amount.value, s.amount.ind));
            else
                st.exchange(soci::into(s.amount.value));
        } else if (c.nullable) {
            st.exchange(soci::into(s.text.value, s.text.ind));
        } else {
            st.exchange(soci::into(s.text.value));
        }
    }

    std::vector<RowColumn<Rec>> cols_;
    std::vector<Slot> slots_;
};

// The 49 columns of Qnd730Bdp in canonical order.
const std::vector<RowColumn<PlanRow>>& plan_row_columns();

}  // namespace staffomat::db
