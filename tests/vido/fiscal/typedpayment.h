#pragma once
// The payment dialog answered as the cashier types a split payment: each amount into its
// field, Tab after each, then End.

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gui/keys.h"
#include "tests/support/modalscript.h"
#include "vido/controls/teditnumber.h"
#include "vido/sale/tnaplata.h"

namespace vt {

using TypedPayment = std::vector<std::pair<vido::TEditNumber * vido::TNaplata::*, std::string>>;

// Adds to script the step that types the amounts into the payment dialog and ends it.
inline void PayTyped(ModalScript& script, const TypedPayment& typed) {
    script.Do(
        [typed](QWidget* d) {
            auto* pay = qobject_cast<vido::TNaplata*>(d);
            ASSERT_TRUE(pay);
            for (const auto& [edit, amount] : typed) {
                (pay->*edit)->setFocus();
                (pay->*edit)->selectAll();
                for (char ch : amount) platform::SendKey(pay->*edit, ch, true);
                platform::SendKey(pay->*edit, platform::K_TAB);
            }
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        },
        true);
}

}  // namespace vt
