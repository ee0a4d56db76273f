#pragma once
// A driver for the device-articles screen alone: the operations the screen never calls do
// nothing; a test gives it the article operations it plays.

#include <string>
#include <utility>

#include "vido/shell/tfpdriver.h"

namespace vt {

class ScreenDriver : public vido::TFpDriver {
public:
    std::string ClassName() const override { return "TFpScreen"; }
    void Init(const vido::FpArgs&) override {}
    void Create(const vido::FpArgs&) override {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    std::pair<rt::Date, std::string> Vreme(const rt::Date& d, const std::string& t) override {
        return {d, t};
    }
    rt::Value Racun(QWidget*, const std::string&, vido::TType&) override { return {}; }
};

}  // namespace vt
