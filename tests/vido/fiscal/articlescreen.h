#pragma once
// The device-articles screen as a driver's ArtikleCitaj sees it, without the window: the
// list with the screen's columns and a hidden progress bar.

#include <memory>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

class ArticleScreen : public vido::FpArticleScreen {
public:
    ArticleScreen()
        : hs_(vido::THash::New(rt::Value::List(
              {rt::Value::List({"SIFRA", "N", 5, 0, 0}), rt::Value::List({"NAZIV", "C", 30, 0, ""}),
               rt::Value::List({"TARIFA", "N", 1, 0, 0}), rt::Value::List({"CENA", "N", 10, 2, 0}),
               rt::Value::List({"STT", "L", 1, 0, false})}))) {
        hs_->Create();
        bar_.hide();
    }
    vido::THash& Hs() override { return *hs_; }
    vido::TProgBar* ProgBar() override { return &bar_; }
    void Unlisted(const std::string& number, const std::string& name) override {
        unlisted.push_back(number + "|" + name);
    }
    void Unfinished() override { ++unfinished; }
    // What the last readings told: the records left off ("number|name"), and how often a
    // reading ended short.
    std::vector<std::string> unlisted;
    int unfinished = 0;
    // Forgets what the readings told.
    void Forget() {
        unlisted.clear();
        unfinished = 0;
    }
    // "12|name|2|120.50" per row.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        if (hs_->Empty()) return out;
        for (hs_->GoTop(); !hs_->Eof(); hs_->Skip())
            out.push_back(hs_->Get("SIFRA").ToText() + "|" + hs_->Get("NAZIV").Text() + "|" +
                          hs_->Get("TARIFA").ToText() + "|" +
                          rt::Money::FromValue(hs_->Get("CENA")).Text());
        return out;
    }
    vido::TProgBar bar_;

private:
    std::shared_ptr<vido::THash> hs_;
};

}  // namespace vt
