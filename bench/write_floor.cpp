/*
 * Copies the rows of four source tables into fresh clones twice and adds up the time spent
 * writing, first in one transaction, then with each row in a db::write of its own. A reader
 * fetches chunks by key, a prepared insert takes their rows one by one, and the clock runs only
 * between the reads. The clones are made anew before each pass, so both start from empty tables,
 * and both passes must copy the same number of rows. The current connection has to be open
 * beforehand.
 */
#include "write_floor.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/client.hpp"

namespace staffomat::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* output_tables[] = {"Qnd730Bdp", "Qnd725Bsm", "Qnd746Err", "Qnd735Bdk"};
// Bounds the rows held in memory. A table of 2500 rows is read as 1000, 1000 and 500 rows, and a
// fourth, empty read ends the loop.
constexpr int chunk_rows = 1000;

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

std::string clone_of(const std::string& table) {
    return "bench_" + table;
}

// The search goes on behind the inserted text. A clone's name contains the source name, so
// searching again from the same place would find it without end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::vector<std::string> fetch_texts(soci::session& sql, const std::string& query,
                                     const std::string& param) {
    std::vector<std::string> out;
    std::string value;
    // value is the one buffer that each fetch overwrites, hence the copy into out. execute(true)
    // already fetches the first row, which is why the loop tests at its end.
    soci::statement st = (sql.prepare << query, soci::use(param), soci::into(value));
    if (st.execute(true)) {
        do out.push_back(value);
        while (st.fetch());
    }
    return out;
}

std::vector<std::string> column_names(soci::session& sql, db::Backend b, const std::string& t) {
    if (b == db::Backend::sqlite)
        return fetch_texts(sql, "select name from pragma_table_info(:p1) order by cid", t);
    // PostgreSQL folds unquoted names to lower case, so the catalogue holds the table under its
    // lower-case name.
    return fetch_texts(sql,
                       "select column_name from information_schema.columns where table_schema "
                       "= current_schema() and table_name = :p1 order by ordinal_position",
                       lower(t));
}

void drop_clone(soci::session& sql, const std::string& table) {
    sql << "DROP TABLE IF EXISTS " + clone_of(table);
}

// The clone carries the same keys and indexes: the floor pays for the same
// index upkeep as the planner's inserts.
void create_clone(soci::session& sql, db::Backend b, const std::string& table) {
    // Removes the clone of the pass before, which still holds that pass's rows.
    drop_clone(sql, table);
    if (b == db::Backend::postgresql) {
        sql << "CREATE TABLE " + clone_of(table) + " (LIKE " + table + " INCLUDING ALL)";
        return;
    }
    // The table has to exist before its indexes, so its statement sorts first. Rows without SQL
    // are the indexes SQLite makes itself for the keys; CREATE TABLE brings them along.
    const auto statements = fetch_texts(sql,
                                        "select sql from sqlite_master where tbl_name = :p1 and "
                                        "sql is not null order by type = 'table' desc",
                                        table);
    for (std::string s : statements) {
        replace_all(s, table, clone_of(table));
        // Index names are unique within an SQLite database, so the clone's index cannot keep the
        // name of the source's.
        replace_all(s, "CREATE INDEX ", "CREATE INDEX bench_");
        sql << s;
    }
}

// The next chunk after the key :p1, in key order (SQLite: the rowid,
// PostgreSQL: the row's physical place, which a range scan reads directly).
// The key's text gets a name of its own: left unnamed, PostgreSQL would call
// it ctid and order by the text.
std::string chunk_query(db::Backend b, const std::string& table,
                        const std::vector<std::string>& columns) {
    const bool sqlite = b == db::Backend::sqlite;
    return fmt::format(
        "select CAST({0} AS TEXT) AS bench_key, {1} from {2} "
        "where {0} > CAST(:p1 AS {3}) order by {0} limit {4}",
        sqlite ? "rowid" : "ctid", fmt::join(columns, ", "), table, sqlite ? "INTEGER" : "tid",
        chunk_rows);
}

// One chunk of rows of a source table, every value as text (NULL as indicator).
struct Chunk {
    // The values lie row after row: column i of row r is at r * columns + i. With 5 columns,
    // column 3 of row 2 is at 13.
    std::size_t columns = 0, rows = 0;
    std::vector<std::string> values;
    std::vector<soci::indicator> inds;
};

// Reads a table in key order, chunk by chunk, each chunk a statement of its
// own (no read stays open across the writes of the floors).
class ChunkReader {
  public:
    // The first key must lie before the first row, as the query takes only greater ones: rowids
    // that SQLite assigns start at 1, and so do the row positions within a PostgreSQL page.
    ChunkReader(soci::session& sql, db::Backend b, const std::string& table,
                const std::vector<std::string>& columns)
        : sql_(sql),
          query_(chunk_query(b, table, columns)),
          last_(b == db::Backend::sqlite ? "0" : "(0,0)"),
          buf_(columns.size()),
          ind_(columns.size()) {}

    bool next(Chunk& chunk) {
        chunk.columns = buf_.size();
        chunk.rows = 0;
        chunk.values.clear();
        chunk.inds.clear();
        soci::statement st(sql_);
        // SOCI binds by position, so the key comes first and the columns follow in the order of
        // the select list.
        st.exchange(soci::into(key_));
        for (std::size_t i = 0; i < buf_.size(); ++i) st.exchange(soci::into(buf_[i], ind_[i]));
        st.exchange(soci::use(last_));
        st.alloc();
        st.prepare(query_);
        st.define_and_bind();
        if (!st.execute(true)) return false;
        do {
            chunk.values.insert(chunk.values.end(), buf_.begin(), buf_.end());
            chunk.inds.insert(chunk.inds.end(), ind_.begin(), ind_.end());
            ++chunk.rows;
        } while (st.fetch());
        // key_ holds the key of the last row fetched; the next chunk starts strictly behind it, so
        // no row is read twice.
        last_ = key_;
        return true;
    }

  private:
    soci::session& sql_;
    std::string query_, last_, key_;
    std::vector<std::string> buf_;
    std::vector<soci::indicator> ind_;
};

// The prepared insert of one clone; its buffers are bound once.
class CloneInsert {
  public:
    // The statement keeps references to the elements of both vectors, so they get their full size
    // before the binding and must not be resized later.
    CloneInsert(soci::session& sql, const std::string& table,
                const std::vector<std::string>& columns)
        : values_(columns.size()), inds_(columns.size()), st_(sql) {
        std::vector<std::string> params;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            params.push_back(fmt::format(":p{}", i + 1));
            st_.exchange(soci::use(values_[i], inds_[i]));
        }
        st_.alloc();
        st_.prepare(fmt::format("insert into {} ({}) values ({})", clone_of(table),
                                fmt::join(columns, ", "), fmt::join(params, ", ")));
        st_.define_and_bind();
    }

    void set_row(const Chunk& c, std::size_t row) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            values_[i] = c.values[row * c.columns + i];
            inds_[i] = c.inds[row * c.columns + i];
        }
    }
    soci::statement& statement() { return st_; }

  private:
    std::vector<std::string> values_;
    std::vector<soci::indicator> inds_;
    soci::statement st_;
};

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Copies one table: read a chunk, then time its inserts; write_rows does
// the inserts of a chunk its own way.
template <class WriteRows>
double copy_table(soci::session& sql, db::Backend b, const std::string& table, long& rows,
                  WriteRows&& write_rows) {
    // Reader and insert share this list, so position i means the same column on both sides.
    const auto columns = column_names(sql, b, table);
    ChunkReader reader(sql, b, table, columns);
    CloneInsert insert(sql, table, columns);
    Chunk chunk;
    double spent = 0.0;
    while (reader.next(chunk)) {
        // Started after the chunk has been read, so the time covers the copying into the bound
        // buffers and the inserts, but not the select.
        const auto start = Clock::now();
        write_rows(insert, chunk);
        spent += since(start);
        rows += static_cast<long>(chunk.rows);
    }
    return spent;
}

double bulk_floor(soci::session& sql, db::Backend b, long& rows) {
    auto start = Clock::now();
    sql.begin();
    double spent = since(start);
    for (const char* table : output_tables) {
        spent += copy_table(sql, b, table, rows, [](CloneInsert& ins, const Chunk& c) {
            for (std::size_t r = 0; r < c.rows; ++r) {
                ins.set_row(c, r);
                ins.statement().execute(true);
            }
        });
    }
    // The commit is timed as well, since the work of making the whole transaction durable falls
    // due here.
    start = Clock::now();
    sql.commit();
    return spent + since(start);
}

double pattern_floor(soci::session& sql, db::Backend b, long& rows) {
    double spent = 0.0;
    for (const char* table : output_tables) {
        spent += copy_table(sql, b, table, rows, [](CloneInsert& ins, const Chunk& c) {
            for (std::size_t r = 0; r < c.rows; ++r) {
                const int32_t rc = db::write("Bench_Insert_Sp", [&](db::Connection&) {
                    ins.set_row(c, r);
                    ins.statement().execute(true);
                    return db::affected_status(ins.statement());
                });
                // A row that failed would make the pass look cheaper than it is, so the first bad
                // status ends the measurement.
                if (rc != 0)
                    throw std::runtime_error("write floor: insert failed, status " +
                                             std::to_string(rc));
            }
        });
    }
    return spent;
}

void create_clones(soci::session& sql, db::Backend b) {
    for (const char* table : output_tables) create_clone(sql, b, table);
}

void drop_clones(soci::session& sql) {
    for (const char* table : output_tables) drop_clone(sql, table);
}

}  // namespace

FloorResult measure_floors(db::Backend backend) {
    db::Connection* c = db::connection();
    if (c == nullptr) throw std::logic_error("measure_floors: no session");
    soci::session& sql = c->sql();
    FloorResult r;
    long rows = 0;
    create_clones(sql, backend);
    r.bulk_s = bulk_floor(sql, backend, rows);
    r.rows = rows;
    create_clones(sql, backend);
    // copy_table adds to the counter, so it starts again from 0 for the comparison below.
    rows = 0;
    r.pattern_s = pattern_floor(sql, backend, rows);
    if (rows != r.rows)
        throw std::runtime_error("write floor: the two floors copied different rows");
    drop_clones(sql);
    return r;
}

}  // namespace staffomat::bench
