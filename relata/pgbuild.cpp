/*
 * Builds insert, update and delete statements for one row and sends them through PGUSE or PGEXEC.
 * Each public function first passes Gate, which resolves the connection and checks the table with
 * Writable against the connection's Tables list. A refusal records a Refused failure, shows a box
 * and sends nothing. Column values are written by PGDATA with the chosen connection, so text
 * quoting follows that connection. PGAPPEND reads the new row's oid back from the statement's
 * returning clause.
 */
#include "relata/pgbuild.h"

#include <cstdlib>

#include "relata/globals.h"
#include "relata/pgdata.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/number.h"
#include "runtime/ui.h"

namespace relata {

namespace {

// The write gate: the exact table name in the connection's list, or a schema-qualified name.
bool Writable(const TRelata& conn, const std::string& table) {
    // Any dot counts as schema-qualified and passes without a lookup, so "s.t" is written even if
    // it is not listed.
    if (table.find('.') != std::string::npos) return true;
    if (!conn.Tables.IsArray()) return false;
    // Entries are {schema, table}: only element 2, the table, is compared, exactly and
    // case-sensitively.
    for (const rt::Value& entry : *conn.Tables.Arr())
        if (entry.IsArray() && entry[2].IsText() && entry[2].Text() == table) return true;
    return false;
}

// The connection to use, or null after the gate's refusal (box shown).
std::shared_ptr<TRelata> Gate(const std::shared_ptr<TRelata>& conn, const std::string& table,
                              const char* operation) {
    const auto& c = conn ? conn : oPg;
    if (!c) return nullptr;
    if (Writable(*c, table)) return c;
    const std::string text =
        std::string("Operacija.") + operation + "\r\nTabela '" + table + "' nepostoji.";
    // Recorded before the box so LastFailure tells the caller why 0 or false came back.
    c->SetFailure(PgFailure::Kind::Refused, text, {});
    rt::MsgBox(text, "Greska");
    return nullptr;
}

std::size_t FieldCount(const rt::Value& fields) { return fields.IsArray() ? fields.Size() : 0; }

// Written through NumberLiteral, the same form PGDATA gives numbers.
std::string OidText(const rt::Value& oid) { return NumberLiteral(oid.Num()); }

}  // namespace

long long PGAPPEND(const std::shared_ptr<TRelata>& conn, const std::string& table,
                   const rt::Value& fields, const rt::Value& values) {
    auto c = Gate(conn, table, "Append");
    if (!c) return 0;
    const std::size_t n = FieldCount(fields);
    std::string names, literals;
    // fields and values are 1-based; only as many values as names are read.
    for (std::size_t i = 1; i <= n; ++i) {
        if (i > 1) {
            names += ',';
            literals += ',';
        }
        names += fields[i].Text();
        literals += PGDATA(values[i], c.get());
    }
    // The server no longer reports an insert's oid: the row id column is returned instead.
    std::string sql =
        "insert into " + table + " (" + names + ")\r\nvalues (" + literals + ") returning oid;";
    std::shared_ptr<TResult> res = PGUSE(c, sql);
    long long oid = 0;
    // Success needs no error text, exactly one row and a non-null first column.
    if (res && res->ResultErrorMessage().empty() && res->rows == 1 && res->cols >= 1 &&
        !res->GetIsNULL(0, 0)) {
        std::string text = res->GetValue(0, 0);
        char* end = nullptr;
        unsigned long long v = std::strtoull(text.c_str(), &end, 10);
        // The whole text must be decimal digits: "12x" or "" leaves oid at 0.
        if (!text.empty() && end && *end == '\0') oid = static_cast<long long>(v);
    } else if (res && c->LastFailure().kind == PgFailure::Kind::None) {
        c->SetFailure(PgFailure::Kind::NoRow, "insert gave no row id", sql);
    }
    PGCLOSE(res);
    return oid;
}

bool PGUPDATE(const std::shared_ptr<TRelata>& conn, const std::string& table, const rt::Value& oid,
              const rt::Value& fields, const rt::Value& values) {
    auto c = Gate(conn, table, "Update");
    if (!c) return false;
    const std::size_t n = FieldCount(fields);
    std::string sql = "update " + table + " set ";
    for (std::size_t i = 1; i <= n; ++i) {
        sql += fields[i].Text() + " = " + PGDATA(values[i], c.get());
        // A comma goes between assignments and a line break before the where clause: fields {a,b}
        // give "update t set a = 1,b = 2\r\nwhere oid=5;".
        sql += i < n ? "," : "\r\n";
    }
    sql += "where oid=" + OidText(oid) + ";";
    return PGEXEC(c, sql);
}

bool PGDELETE(const std::shared_ptr<TRelata>& conn, const std::string& table,
              const rt::Value& oid) {
    auto c = Gate(conn, table, "Delete");
    if (!c) return false;
    return PGEXEC(c, "delete from " + table + " where oid=" + OidText(oid) + ";");
}

}  // namespace relata
