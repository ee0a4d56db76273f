#pragma once
// The exchange-folder driver as the fault matrix runs it: it looks for its answer every
// 20 ms, and silence is asked about after a second, not a minute (or after limitMs, where a
// cell needs a program's limit to outlast what the cell does on the real clock).

#include "vido/fiscal/comtrade/tfpcomtrade.h"

namespace fm {

class QuickComTrade : public vido::TFpComTrade {
public:
    explicit QuickComTrade(int limitMs = 1000) : limitMs_(limitMs) {}
    void Init(const vido::FpArgs& args) override {
        TFpComTrade::Init(args);
        nWait = 0.02;
        nAnswerLimit = limitMs_;
    }

private:
    int limitMs_;
};

}  // namespace fm
