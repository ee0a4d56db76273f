#pragma once
// What the drivers' receipt and article tests hand a driver: a payment record, the pairs
// Racun gives back as one line, and the device-articles screen with its data set.

#include <memory>
#include <string>

#include "runtime/money.h"
#include "runtime/value.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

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
