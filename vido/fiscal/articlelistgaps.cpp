/*
 * Builds the cashier's messages about what a reading of a device's article list missed. LeftOff
 * collects the unreadable records, Short marks an early end, and Clear resets both before a new
 * reading. ReadingText and NotDeletedText join their parts with CRLF, placed only between parts.
 */
#include "vido/fiscal/articlelistgaps.h"

#include "runtime/text.h"
#include "vido/fiscal/devicenumbers.h"

namespace vido {

namespace {

// At most ten records are named; the rest are only counted.
constexpr std::size_t kShown = 10;
constexpr long kNumberWidth = 24, kNameWidth = 30;

std::string Cut(const std::string& text, long width) {
    // Text longer than width is cut to width with "..." added, so a 40-character name shows as 30
    // characters plus "...".
    return long(rt::Len(text)) > width ? rt::Left(text, width) + "..." : text;
}

// Control characters and undecoded text shown as "?".
std::string Visible(const std::string& name) {
    // kUndecoded is replaced first, then bytes below 0x20 and 0x7F. Bytes from 0x80 up stay as
    // they are, so multibyte UTF-8 text survives. Trimming comes last.
    std::string out = rt::StrTran(name, kUndecoded, "?");
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return rt::AllTrim(out);
}

const char* const kShortLine =
    "Lista artikala iz FP-a nije procitana do kraja, pa na njoj mozda nema svih artikala "
    "uredjaja; za njih nista nije obrisano. Otklonite uzrok, pa pritisnite \"Ucitaj\" ponovo.";

}  // namespace

std::string RecordsText(const std::vector<DeviceRecord>& records) {
    std::string shown;
    for (std::size_t i = 0; i < records.size() && i < kShown; ++i) {
        const std::string name = Visible(records[i].name);
        shown += (i ? ", \"" : "\"") + Cut(records[i].number, kNumberWidth) + "\"" +
                 (name.empty() ? "" : " " + Cut(name, kNameWidth));
    }
    // Example: with 12 records, ten are named and " i jos 2" follows.
    if (records.size() > kShown) shown += " i jos " + std::to_string(records.size() - kShown);
    return shown;
}

void ArticleListGaps::Clear() {
    leftOff_.clear();
    short_ = false;
}

void ArticleListGaps::LeftOff(DeviceRecord record) { leftOff_.push_back(std::move(record)); }

std::string ArticleListGaps::ReadingText() const {
    std::string text;
    if (!leftOff_.empty())
        text = "Uredjaj je dao artikle koji se ne mogu procitati: " + RecordsText(leftOff_) +
               ".\r\nBroj artikla mora biti ceo broj od 0 do " + std::to_string(kMaxDevicePlu) +
               " (kod uredjaja koji daje artikle po rastucim brojevima i veci od prethodnog), "
               "a naziv bez kontrolnih znakova, cena i poreska grupa ispravni.\r\nTi artikli nisu "
               "na listi i za njih nista nije obrisano: sredite ih na samom uredjaju, pa "
               "pritisnite \"Ucitaj\".";
    // The short-reading line follows the left-off text on a new line, or stands alone.
    if (short_) text += (text.empty() ? "" : "\r\n") + std::string(kShortLine);
    return text;
}

std::string ArticleListGaps::NotDeletedText(const std::vector<DeviceRecord>& refused) const {
    std::string text;
    auto line = [&text](const std::string& l) { text += (text.empty() ? "" : "\r\n") + l; };
    if (!refused.empty()) line("Uredjaj nije obrisao: " + RecordsText(refused) + ".");
    if (!leftOff_.empty())
        line("Nisu obrisani artikli koji se ne mogu procitati: " + RecordsText(leftOff_) + ".");
    if (short_) line("Nisu obrisani artikli koji nisu procitani: lista nije procitana do kraja.");
    return text;
}

}  // namespace vido
