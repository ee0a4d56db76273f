#pragma once
// A server that refuses one write: a trigger that fails one insert into a table (the nth
// after it is made) and lets every other through. Its count lives in a sequence, which the
// failed statement's rollback leaves advanced.

#include <string>

namespace vt {

// The statements that make the table's nth insert from now fail (run them on the test's
// database).
inline std::string RefuseOnceSql(const std::string& table, int nth = 1) {
    const std::string name = "refuse_once_" + table;
    return "create sequence if not exists public." + name +
           "_seq;\n"
           "create or replace function public." +
           name +
           "() returns trigger language plpgsql as $$\n"
           "begin\n"
           "  if nextval('public." +
           name + "_seq') = " + std::to_string(nth) +
           " then\n"
           "    raise exception 'refused once';\n"
           "  end if;\n"
           "  return new;\n"
           "end $$;\n"
           "create trigger " +
           name + " before insert on public." + table + " for each row execute function public." +
           name + "();\n";
}

}  // namespace vt
