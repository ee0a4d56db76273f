/*
 * Resolves a statement argument to text and runs it on the chosen connection. StatementText takes
 * a text, a SqlSource object filled for that connection, or another object's Result member. PGUSE
 * runs the statement with Exec and hands back the connection's Result member. PGGET and PGTYPES
 * read that result and release it with PGCLOSE. PGTYPES rebuilds the connection's Types list from
 * pg_type.
 */
#include "relata/pgquery.h"

#include "relata/sqlsource.h"
#include "relata/typetable.h"
#include "runtime/number.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace relata {

namespace {

// Returns a reference, not a copy; oPg when conn is null.
const std::shared_ptr<TRelata>& Or(const std::shared_ptr<TRelata>& conn) {
    return conn ? conn : oPg;
}

}  // namespace

std::string StatementText(const rt::Value& sql, const TRelata* conn) {
    if (sql.IsText()) return sql.Text();
    if (!sql.IsObject()) return {};
    // A SqlSource is filled for conn, so its literals follow that connection.
    if (sql.As<SqlSource>()) return SqlOf(sql, conn);
    // Any other object: its Result member if that is text, otherwise "".
    rt::Value text = sql.Obj()->GetNoIVar("Result");
    return text.IsText() ? text.Text() : std::string();
}

std::shared_ptr<TResult> PGUSE(const std::shared_ptr<TRelata>& conn, const rt::Value& sql) {
    const auto& c = Or(conn);
    if (!c) return nullptr;
    c->Exec(StatementText(sql, c.get()));
    return c->Result;
}

void PGCLOSE(const std::shared_ptr<TResult>& result) {
    if (result) result->Destroy();
}

bool PGEXEC(const std::shared_ptr<TRelata>& conn, const rt::Value& sql, bool msg) {
    const auto& c = Or(conn);
    if (!c) return false;
    return c->Exec(StatementText(sql, c.get()), msg);
}

bool PGEXECREPEATABLE(const std::shared_ptr<TRelata>& conn, const rt::Value& sql, bool msg) {
    const auto& c = Or(conn);
    if (!c) return false;
    return c->ExecRepeatable(StatementText(sql), msg);
}

bool PGSESSION(const std::shared_ptr<TRelata>& conn, const rt::Value& sql, bool msg) {
    const auto& c = Or(conn);
    if (!c) return false;
    return c->ExecSession(StatementText(sql, c.get()), msg);
}

rt::Value PGGET(const std::shared_ptr<TRelata>& conn, const rt::Value& sql) {
    std::shared_ptr<TResult> res = PGUSE(conn, sql);
    if (!res) return {};
    rt::Value answer;
    if (res->Exist()) {
        // Several rows become an array of column 1 taken from row 1 to rows; a single row gives
        // the bare value.
        if (res->rows > 1) {
            answer = rt::Value::NewArray();
            for (long r = 1; r <= res->rows; ++r) answer.Push(res->Get(1, r));
        } else {
            answer = res->Get(1);
        }
    } else if (!res->FieldTypes.empty()) {
        const std::string& t = res->FieldTypes.front();
        switch (TResult::GroupOf(t)) {
            case TResult::Group::Number: answer = 0; break;
            case TResult::Group::Date: answer = rt::Date(); break;
            case TResult::Group::Logical: answer = false; break;
            case TResult::Group::Text: answer = std::string(); break;
            default: break;  // time stamps and types outside the table: NIL
        }
    }
    // Released on every path that got a result.
    PGCLOSE(res);
    return answer;
}

bool PGTYPES(const std::shared_ptr<TRelata>& conn) {
    const auto& c = Or(conn);
    if (!c) return false;
    // A second call must not append the rows again.
    if (c->Types.IsArray()) c->Types.Arr()->clear();
    else c->Types = rt::Value::NewArray();
    const std::string sql =
        "select typelem::integer as id, typname::text as naziv\r\n"
        "from pg_type\r\n"
        "where typname in (" +
        TypeNameList() +
        ")\r\n"
        "order by id;\r\n";
    std::shared_ptr<TResult> res = PGUSE(c, sql);
    bool ok = false;
    // ok needs at least one row: an empty answer counts as failure and shows the box.
    if (res && res->Exist()) {
        ok = true;
        for (long r = 1; r <= res->rows; ++r) {
            rt::Value id = res->Get("id", r);
            rt::Value name = res->Get("naziv", r);
            c->Types.Push(
                rt::Value::List({id.IsNumber() ? id : rt::Value(rt::ParseNumber(id.Text())),
                                 rt::AllTrim(name.Text())}));
        }
    } else {
        rt::MsgBox("Ucitavanje tipova nije uspelo !", "Paznja");
    }
    PGCLOSE(res);
    return ok;
}

}  // namespace relata
