#pragma once
// What the device printed and what the database stored, each as comparable rows: a sale
// line as "NAME|quantity|price" (the name in capitals, the figures as numbers) and a
// receipt's payment as "cash|cheque|card|other", cash net of the change.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/fiscaldevicemodel.h"

namespace fm {

inline std::string LineKey(std::string name, double kol, double cena) {
    name = rt::Upper(rt::AllTrim(name));
    char figures[64];
    std::snprintf(figures, sizeof figures, "|%.3f|%.2f", kol, cena);
    return name + figures;
}

inline std::string PaidKey(double cash, double cheque, double card, double other) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f|%.2f|%.2f|%.2f", cash, cheque, card, other);
    return text;
}

inline double Figure(const std::string& text) { return std::atof(text.c_str()); }

// The sale lines of the receipts the device closed from the first-th on, in order.
inline std::vector<std::string> PrintedLines(const vt::FiscalDeviceModel& device,
                                             std::size_t first) {
    std::vector<std::string> out;
    const auto receipts = device.ClosedReceipts();
    for (std::size_t i = first; i < receipts.size(); ++i)
        for (const auto& l : receipts[i].lines)
            out.push_back(LineKey(l.name, l.quantity, double(l.price.Para()) / 100));
    return out;
}

// Each receipt's payments the device took from the first-th on, by kind.
inline std::vector<std::string> PrintedPayments(const vt::FiscalDeviceModel& device,
                                                std::size_t first) {
    using Pay = vt::FiscalDeviceModel::Pay;
    std::vector<std::string> out;
    const auto receipts = device.ClosedReceipts();
    for (std::size_t i = first; i < receipts.size(); ++i) {
        long long by[4] = {-receipts[i].change.Para(), 0, 0, 0};
        for (const auto& p : receipts[i].payments)
            by[p.kind == Pay::Cash     ? 0
               : p.kind == Pay::Cheque ? 1
               : p.kind == Pay::Card   ? 2
                                       : 3] += p.amount.Para();
        out.push_back(PaidKey(by[0] / 100.0, by[1] / 100.0, by[2] / 100.0, by[3] / 100.0));
    }
    return out;
}

}  // namespace fm
