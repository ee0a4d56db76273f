#pragma once
// The 30-column pro-forma printout of a stored document, as one text with CR LF line
// ends. Text is built in characters (UTF-8); the printers convert it at their edge.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/date.h"
#include "runtime/value.h"

namespace vido {

// One document line as the query reads it (a NULL number reads as 0, a NULL text as "").
struct NfLine {
    rt::Value rbr;
    rt::Value naziv;
    rt::Value kol;
    rt::Value cena;
    rt::Value iznos;
};

// The printout: header with the document id, date and time (those two lines without a
// line end of their own), three lines per document line, the total and the closing line.
std::string NfPrintout(const std::string& dokId, const std::vector<NfLine>& lines,
                       const rt::Date& date, const std::string& time);

// Control characters (below 32, and 127) as blanks: names reach printers that act on
// escape sequences.
std::string NfBlankControls(std::string_view text);

}  // namespace vido
