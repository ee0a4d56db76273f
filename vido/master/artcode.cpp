/*
 * Derives new article ids and codes. The highest existing value is read through ArtHighest, and
 * NextInSeries computes the value that follows it. PgArtHighest reads with max() queries limited
 * to six-digit values, and for codes to the typed prefix. A failed read turns into a result with
 * no error text, so only the reader reports it.
 */
#include "vido/master/artcode.h"

#include <cstdio>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

// Only well-formed codes count: a replicated code such as "A00001" must not lead a series.
const char* const kMaxId = "select max(sifra) as sifra from artikli where sifra ~ '^[0-9]{6}$';";
// left(orgsifra, $LEN) = $PREFIX keeps the read inside the series; the regular expression drops
// codes that are not six digits.
const char* const kMaxCode =
    "select max(orgsifra) from artikli\r\n"
    "where left(orgsifra,$LEN)=$PREFIX and orgsifra ~ '^[0-9]{6}$';\r\n";

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The first cell of the statement's result; nullopt when the statement failed.
std::optional<std::string> FirstCell(const rt::Value& sql) {
    // A missing result or a result error means a failed read, and the result is closed on both
    // paths.
    auto res = relata::PGUSE(nullptr, sql);
    if (!res || !res->ResultErrorMessage().empty()) {
        relata::PGCLOSE(res);
        return std::nullopt;
    }
    // With no row the cell is "", which the callers treat as "none yet".
    std::string cell = res->Exist() ? rt::AllTrim(res->GetValue(0, 0)) : std::string();
    relata::PGCLOSE(res);
    return cell;
}

ArtCodeResult Next(const std::string& prefix, const std::optional<std::string>& highest) {
    // A failed read returns the default result: no code, no message, ok false.
    if (!highest) return {};
    // A highest value that is not six digits counts as none, which restarts the series.
    const std::string h = IsSixDigits(*highest) ? *highest : std::string();
    if (auto next = NextInSeries(prefix, h)) return {*next, "", true};
    return {"", kSeriesFull, false};
}

}  // namespace

bool CodeTextOk(std::string_view typed) {
    const std::string text = rt::AllTrim(typed);
    return text.size() <= 6 && AllDigits(text);
}

bool IsSixDigits(std::string_view text) { return text.size() == 6 && AllDigits(text); }

std::optional<std::string> NextInSeries(const std::string& prefix, const std::string& highest) {
    if (highest.empty()) {
        // The first value of a series is the prefix padded with zeros to six digits, ending in 1:
        // "12" gives "120001" and "" gives "000001". The prefix must be at most five characters.
        if (prefix.empty()) return "000001";
        return prefix + std::string(5 - prefix.size(), '0') + "1";
    }
    // "120041" gives "120042". "129999" gives "130000", which leaves the series "12" and is
    // refused; "999999" gives 1000000 and is refused.
    const long next = std::stol(highest) + 1;
    if (next > 999999) return std::nullopt;
    char code[24];
    std::snprintf(code, sizeof code, "%06ld", next);
    if (std::string_view(code).substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string(code);
}

ArtCodeResult ArtCode(std::string_view typed, ArtHighest& highest) {
    if (!CodeTextOk(typed)) return {"", kCodeNotDigits, false};
    const std::string text = rt::AllTrim(typed);
    // Six digits are taken as the code itself, with no read.
    if (text.size() == 6) return {text, "", true};
    // An empty field means the zero series: a highest of "000123" gives "000124".
    const std::string prefix = text.empty() ? "0" : text;
    return Next(prefix, highest.HighestCode(prefix));
}

ArtCodeResult ArtNewId(ArtHighest& highest) { return Next("", highest.HighestId()); }

std::optional<std::string> PgArtHighest::HighestId() { return FirstCell(kMaxId); }

std::optional<std::string> PgArtHighest::HighestCode(const std::string& prefix) {
    auto q = TQuery::New();
    q->Query = kMaxCode;
    q->SetNoIVar("Len", rt::Value(long(prefix.size())));
    q->SetNoIVar("Prefix", rt::Value(prefix));
    return FirstCell(rt::Value(q));
}

}  // namespace vido
