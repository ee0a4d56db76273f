#pragma once
// A server that refuses one write: a trigger that fails one insert into a table (the nth
// after it is made) and lets every other through. Its count lives in a sequence, which the
// failed statement's rollback leaves advanced. Made again, it counts from the start.

#include <string>

namespace vt {

// The statements that make the table's nth insert from now fail (run them on the test's
// database).
inline std::string RefuseOnceSql(const std::string& table, int nth = 1) {
    const std::string name = "public.refuse_once_" + table;
    const std::string trigger = "refuse_once_" + table;
    std::string sql = "drop trigger if exists " + trigger + " on public." + table + ";\n";
    sql += "drop sequence if exists " + name + "_seq;\n";
    sql += "create sequence " + name + "_seq;\n";
    sql += "create or replace function " + name + "() returns trigger language plpgsql as $$\n";
    sql += "begin\n";
    sql += "  if nextval('" + name + "_seq') = " + std::to_string(nth) + " then\n";
    sql += "    raise exception 'refused once';\n";
    sql += "  end if;\n";
    sql += "  return new;\n";
    sql += "end $$;\n";
    sql += "create trigger " + trigger + " before insert on public." + table +
           " for each row execute function " + name + "();\n";
    return sql;
}

}  // namespace vt
