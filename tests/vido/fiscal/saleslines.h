#pragma once
// A receipt's lines as the device printed them and a document's lines as the program stored
// them, in one form ("article quantity x price", in order), so a test compares them line
// for line.

#include <algorithm>
#include <string>
#include <vector>

namespace vt {

// The sale lines of a receipt's journal lines ("Kafa 2.000 x 45.25 = 90.50 2").
inline std::vector<std::string> PrintedSaleLines(const std::vector<std::string>& receipt) {
    std::vector<std::string> out;
    for (const std::string& l : receipt)
        if (const auto x = l.find(" = "); x != std::string::npos && l.find(" x ") < x)
            out.push_back(l.substr(0, x));
    return out;
}

// The sale lines of a journal's last receipt (the one after its last "FISKALNI ISECAK").
inline std::vector<std::string> LastPrintedSaleLines(const std::vector<std::string>& journal) {
    const auto start = std::find(journal.rbegin(), journal.rend(), std::string("FISKALNI ISECAK"));
    return PrintedSaleLines({start.base(), journal.end()});
}

// The statement whose one column gives a stored document's lines in that form, in entry
// order.
inline std::string StoredSaleLinesSql(const std::string& year, const std::string& dokId) {
    return "select trim(a.naziv) || ' ' || s.kol::numeric(14,3)::text || ' x ' || "
           "s.cena::numeric(14,2)::text from " +
           year + ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" + dokId +
           "' order by s.dokstav";
}

}  // namespace vt
