#pragma once
// A payment record as the sale window passes it to Racun, and the pairs Racun returns
// written out, for the drivers' receipt tests.

#include <memory>
#include <string>

#include "runtime/text.h"
#include "runtime/value.h"
#include "vido/data/ttype.h"

namespace vt {

struct Paid {
    double got = 0, cek = 0, rac = 0, kre = 0;
};

// Izn and Upl are the sum of what was paid unless izn is given.
inline std::shared_ptr<vido::TType> Payment(const Paid& p, double izn = -1) {
    auto pay = vido::TType::New();
    const double sum = p.got + p.cek + p.rac + p.kre;
    pay->SetNoIVar("Izn", rt::Value::Num(izn < 0 ? sum : izn, 2));
    pay->SetNoIVar("Got", rt::Value::Num(p.got, 2));
    pay->SetNoIVar("Cek", rt::Value::Num(p.cek, 2));
    pay->SetNoIVar("Kre", rt::Value::Num(p.kre, 2));
    pay->SetNoIVar("Rac", rt::Value::Num(p.rac, 2));
    pay->SetNoIVar("Upl", rt::Value::Num(sum, 2));
    return pay;
}

// "NAME=value;" for every pair.
inline std::string Pairs(const rt::Value& pairs) {
    std::string s;
    for (std::size_t i = 1; i <= pairs.Size(); ++i)
        s += rt::Upper(pairs[i][1].Text()) + "=" + pairs[i][2].ToText() + ";";
    return s;
}

}  // namespace vt
