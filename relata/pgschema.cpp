/*
 * Maintains the connection's Tables list and creates schemas. WithName puts the name into
 * catalogue lookups as a literal from SqlTextLiteral. PGSCHEMAADD appends entries for a schema's
 * tables, and PGSCHEMAREMOVE filters the list in place by schema-name prefix. PGSCHEMA checks
 * pg_namespace and only then runs CREATE SCHEMA. The name goes in as a quoted identifier after
 * IsIdentifier has limited its characters.
 */
#include "relata/pgschema.h"

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/sqlsource.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace relata {

namespace {

// Catalogue query with the name as a literal that cannot end early, whatever the
// server's standard_conforming_strings.
std::string WithName(const std::string& sql, const std::string& name) {
    // The name is trimmed first, so " a " looks up a.
    return rt::StrTran(sql, "Var1", SqlTextLiteral(rt::AllTrim(name)));
}

// Letters, digits and underscores, not starting with a digit, at most 63 bytes: the only
// names that go into CREATE SCHEMA.
bool IsIdentifier(const std::string& name) {
    // 63 bytes is PostgreSQL's default limit for identifier length.
    if (name.empty() || name.size() > 63) return false;
    if (name[0] >= '0' && name[0] <= '9') return false;
    for (char c : name) {
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool PGSCHEMAADD(const std::shared_ptr<TRelata>& conn, const std::string& schema) {
    const auto& c = conn ? conn : oPg;
    if (!c) return false;
    std::string sql = WithName(
        "select tablename::bpchar as naziv\r\n"
        "from pg_tables\r\n"
        "where schemaname=Var1\r\n"
        "order by naziv;\r\n",
        schema);
    std::shared_ptr<TResult> res = PGUSE(c, sql);
    // An error text or no rows both count as not found and leave the list unchanged.
    bool found = res && res->ResultErrorMessage().empty() && res->Exist();
    if (found) {
        if (!c->Tables.IsArray()) c->Tables = rt::Value::NewArray();
        for (long r = 1; r <= res->rows; ++r)
            c->Tables.Push(rt::Value::List({schema, rt::AllTrim(res->GetValue(r - 1, 0))}));
    }
    PGCLOSE(res);
    return found;
}

bool PGSCHEMAREMOVE(const std::shared_ptr<TRelata>& conn, const std::string& schema) {
    const auto& c = conn ? conn : oPg;
    if (!c) return false;
    // No list yet: nothing to remove.
    if (!c->Tables.IsArray() || !c->Tables.Arr()) return true;
    rt::Array& list = *c->Tables.Arr();
    rt::Array kept;
    for (rt::Value& entry : list) {
        // Compared only over the given name's length: "posl" drops every year schema.
        std::string name = entry.IsArray() ? entry[1].Text() : std::string();
        // An entry that is not an array has the name "", so it is kept unless schema is "" too.
        if (!name.starts_with(schema)) kept.push_back(std::move(entry));
    }
    list = std::move(kept);
    return true;
}

bool PGSCHEMA(const std::shared_ptr<TRelata>& conn, const rt::Value& schema) {
    const auto& c = conn ? conn : oPg;
    if (!c) return false;
    std::string name = rt::AllTrim(schema.IsText() ? schema.Text() : std::string());
    if (name.empty()) {
        rt::MsgBox("Naziv seme nije zadat !", "Paznja");
        return false;
    }
    if (!IsIdentifier(name)) {
        rt::MsgBox("Sema nije kreirana !", "Paznja");
        return false;
    }
    // Folded after the check, so "Posl" is looked up and created as "posl".
    name = rt::Lower(name);
    std::shared_ptr<TResult> res = PGUSE(c, WithName("select nspname::bpchar as naziv\r\n"
                                                     "from pg_namespace\r\n"
                                                     "where nspname=Var1;\r\n",
                                                     name));
    bool ok = true;
    // No result or no row counts as absent, so creation is tried.
    if (!res || !res->Exist()) {
        // The double quotes keep the lowered name exactly; IsIdentifier has already ruled out
        // quote characters.
        if (!PGEXEC(c, "CREATE SCHEMA \"" + name + "\";")) {
            rt::MsgBox("Sema nije kreirana !", "Paznja");
            ok = false;
        }
    }
    PGCLOSE(res);
    return ok;
}

}  // namespace relata
