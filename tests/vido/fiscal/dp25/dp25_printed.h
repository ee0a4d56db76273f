#pragma once
// What the simulated DP 25 printed, read from its journal, to compare line for line with
// what the sale stored.

#include <map>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/support/fiscaldevicemodel.h"

namespace vt {

// Each sale line as "name|quantity|price", the payments summed by their letter, and how
// many receipts were closed.
struct Dp25Printed {
    std::vector<std::string> lines;
    std::map<char, rt::Money> paid;
    int closed = 0;
};

// What the device printed from journal line `from` on.
inline Dp25Printed PrintedSince(const std::vector<std::string>& journal, std::size_t from) {
    Dp25Printed out;
    for (std::size_t i = from; i < journal.size(); ++i) {
        const std::string& l = journal[i];
        if (l == FiscalDeviceModel::kReceiptEnd) ++out.closed;
        const std::size_t times = l.find(" x ");
        if (times != std::string::npos) {
            const std::size_t qty = l.rfind(' ', times - 1);
            std::string name = l.substr(0, qty);
            name.erase(name.find_last_not_of(' ') + 1);
            out.lines.push_back(name + "|" + l.substr(qty + 1, times - qty - 1) + "|" +
                                l.substr(times + 3, l.find(" = ") - times - 3));
        } else if (l.size() > 2 && std::string("PCD").find(l[0]) != std::string::npos &&
                   l[1] == ' ') {
            out.paid[l[0]] += rt::Money::Parse(l.substr(2)).value_or(rt::Money());
        }
    }
    return out;
}

}  // namespace vt
