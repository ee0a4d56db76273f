#pragma once
// What the receipt tests of every driver share: a payment record to pass to Racun, the
// returned pairs as text, and the bars of the progress window while it is shown.

#include <QApplication>

#include <memory>
#include <string>

#include "runtime/money.h"
#include "runtime/text.h"
#include "runtime/value.h"
#include "tests/support/screenshot.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vt {

// Izn, Got, Cek 0, Kre, Rac and Upl = Got + Kre + Rac.
inline std::shared_ptr<vido::TType> PaymentRecord(double izn, double got, double kre = 0,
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

// The pairs as "NAME=value;", amounts in para.
inline std::string ParaPairs(const rt::Value& pairs) {
    std::string s;
    for (std::size_t i = 1; i <= pairs.Size(); ++i) {
        const rt::Value v = pairs[i][2];
        s += pairs[i][1].Text() + "=" +
             (v.IsNumber() ? std::to_string(rt::Money::FromValue(v).Para()) : v.ToText()) + ";";
    }
    return s;
}

// A bar as "value/max".
inline std::string BarText(vido::TProgBar* b) {
    return rt::NTRIM(b->EditBuffer().Num()) + "/" + rt::NTRIM(b->GetMax().Num());
}

// What the progress window shows: value/max of its three bars; "none" while it is hidden.
inline std::string Bars() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* p = qobject_cast<vido::TFpProdaja*>(w);
        if (!p || !p->isVisible()) continue;
        return BarText(p->PBarArt) + " " + BarText(p->PBarCene) + " " + BarText(p->PBarProd);
    }
    return "none";
}

// Saves the shown progress window as <build>/screenshots/<name>.png; "" while none is shown.
inline QString ShootProgress(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<vido::TFpProdaja*>(w); p && p->isVisible())
            return SaveScreenshot(p, name);
    return {};
}

}  // namespace vt
