#pragma once
// A driver double whose device operations do nothing and succeed: tests derive from it and
// play only the operations they look at.

#include <string>
#include <utility>

#include "runtime/date.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

class QuietFpDriver : public vido::TFpDriver {
public:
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
