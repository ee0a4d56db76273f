#pragma once
// The exchange-folder driver as the fault matrix runs it: it looks for its answer every
// 20 ms, and silence is asked about after a second, not a minute.

#include "vido/fiscal/comtrade/tfpcomtrade.h"

namespace fm {

class QuickComTrade : public vido::TFpComTrade {
public:
    void Init(const vido::FpArgs& args) override {
        TFpComTrade::Init(args);
        nWait = 0.02;
        nAnswerLimit = 1000;
    }
};

}  // namespace fm
