#pragma once
// What the drivers' receipt and article tests hand a driver: a payment record, the pairs
// Racun gives back as one line, and the device-articles screen with its data set.

#include <memory>
#include <string>

#include "runtime/money.h"
#include "runtime/value.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

// Izn, Got, Cek 0, Kre, Rac and Upl (their sum) in money.
inline std::shared_ptr<vido::TType> PayRecord(double izn, double got, double kre = 0,
                                              double rac = 0) {
    auto pay = vido::TType::New();
    pay->SetNoIVar("Izn", rt::Value::Num(izn, 2));
    pay->SetNoIVar("Got", rt::Value::Num(got, 2));
    pay->SetNoIVar("Cek", 0);
    pay->SetNoIVar("Kre", rt::Value::Num(kre, 2));
    pay->SetNoIVar("Rac", rt::Value::Num(rac, 2));
    pay->SetNoIVar("Upl", rt::Value::Num(got + kre + rac, 2));
    return pay;
}

// {name, value} pairs as "NAME=value;", amounts in para.
inline std::string PairsText(const rt::Value& pairs) {
    std::string s;
    for (std::size_t i = 1; i <= pairs.Size(); ++i) {
        rt::Value v = pairs[i][2];
        s += pairs[i][1].Text() + "=" +
             (v.IsNumber() ? std::to_string(rt::Money::FromValue(v).Para()) : v.ToText()) + ";";
    }
    return s;
}

// The device-articles screen: its list (SIFRA, NAZIV, TARIFA, CENA, STT) and bar.
class ArticleScreen : public vido::FpArticleScreen {
public:
    ArticleScreen()
        : hs_(vido::THash::New(rt::Value::List(
              {rt::Value::List({"SIFRA", "N", 5, 0, 0}), rt::Value::List({"NAZIV", "C", 30, 0, ""}),
               rt::Value::List({"TARIFA", "N", 1, 0, 0}), rt::Value::List({"CENA", "N", 10, 2, 0}),
               rt::Value::List({"STT", "L", 1, 0, false})}))) {
        hs_->Create();
    }
    vido::THash& Hs() override { return *hs_; }
    vido::TProgBar* ProgBar() override { return &bar_; }

private:
    std::shared_ptr<vido::THash> hs_;
    vido::TProgBar bar_;
};

}  // namespace vt
