/*
 * Builds text for a register driven by command strings and XML files: the open and period
 * commands, the article XML with its character cleaning, and the lookup of the register's result
 * codes. Each function is pure and shares no state with the others.
 */
#include "vido/fiscal/comtrade/comtradeprotocol.h"

#include <array>
#include <cmath>

#include "runtime/text.h"

namespace vido::comtrade {

namespace {

constexpr const char* kCrLf = "\r\n";

struct Code {
    const char* code;
    const char* text;
};

// Codes are matched as trimmed text, so " 0 " finds "OK"; the order of entries does not affect the
// lookup.
constexpr std::array<Code, 40> kCodes{{
    {"112", "Greska na stampacu ( podignuta glava stampaca, nedostaje papir itd )"},
    {"110", "Za izvrsenje operacije mora se uraditi dnevni izvestaj"},
    {"109", "Greska pri brisanju"},
    {"108", "Dostignut maks broj programiranih artikala"},
    {"106", "Nepravilan format kolicine"},
    {"105", "Nepravilno formirana jedinica mere"},
    {"104", "Nepravilno formirano odeljenje"},
    {"103", "Nepravilno formirana poreska stopa"},
    {"102", "Nepravilno formirana cena"},
    {"101", "Nepravilno formiran naziv artikla"},
    {"100", "Nepravilan BarCode"},
    {"47", "Nedefinisana poreska stopa"},
    {"8",
     "Nepravilno uneta vrednost ( nepravline vrednosti kolicine, cene, datuma ) Ova greska se "
     "nece desiti ako se radi samo sa programom jer on kontrolise ove vrednosti. Ali ako "
     "manualno definisete cenu npr na nula u kasi , a ne izvrsite naredbu 1 pre 2 tada se ova "
     "greska desava. Ova greska se javalja i ako je vrednost cena*kolicina veoma mala npr. "
     "0.001*0.001 tako da uredjaj pri zaokruzivanju smatra ovo nula vrednoscu. Kod setovanja "
     "datuma ako postavite 31.02.2004 javalja se ova greska"},
    {"3", "Vrednost kolicina * cena je prevelika za racun"},
    {"2",
     "Nije definisan artikal ( za ovu gresku ne postoji zvucna signalizacija vec samo "
     "izvrsavanje stampanja racuna stane do trenutka tog artikla tako da je na vama da "
     "procitate ovu gresku i obavestite korisnika o njoj. Ako se radi pravilno ova greska je ne "
     "moguca."},
    {"1", "Nemogucnost izvrsenja operacije"},
    {"0", "OK"},
    {"-1", "Nema konekcije"},
    {"-2", "Ne inicijalizovan port"},
    {"-3", "Nepostoji port"},
    {"-4", "Zauzet port"},
    {"-5", "Nemogucnost komunikacije sa portom"},
    {"-6", "Nepodrzavanje rada javax.comm paketa"},
    {"-21", "Greska u uredjaju"},
    {"-22", "Postoji zapocet racun operacija odbijena"},
    {"-23", "Nemoze se stornirati racun mora se ponistiti"},
    {"-25", "Nepravilno formirani podaci"},
    {"-26", "Nepostoji file ( izbrisan ) ostecen"},
    {"-27", "Nepravilan format xml file"},
    {"-28", "Nepostoji definicija artikla"},
    {"-29", "Nepravilno formiran racun"},
    {"-30", "Prevelik broj artikala za jedan racun"},
    {"-31", "Prevelik broj stavki placanja za jedan racun"},
    {"-33", "Nepravilan format vrste placanja"},
    {"-34", "Nepravilan format vrednosti placanja"},
    {"-35", "Nevalidna vrednost com porta"},
    {"-37", "U kasi nema racuna"},
    {"-38", "Nepravilno setovana brzina prenosa"},
    {"-41", "Nepravilno unet datum za komandu 'd' npr. 12ee04"},
    {"-42", "Pocetni datum je veci od krajnjeg"},
}};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string RateCode(double baud) {
    // Only these three exact rates get their own code; any other rate, 9600 included, gives "1".
    if (baud == 19200) return "2";
    if (baud == 38400) return "3";
    if (baud == 57600) return "4";
    return "1";
}

std::string OpenCommand(long long port, double baud) {
    // Example: port 3 at 57600 gives "0_3_4".
    return "0_" + std::to_string(port) + "_" + RateCode(baud);
}

std::string DdMmYy(const rt::Date& d) {
    // ToDtos gives YYYYMMDD and the picks reorder it to DDMMYY, so 20040312 becomes "120304"; an
    // empty date gives six blanks.
    const std::string dtos = d.ToDtos();  // eight blanks when empty
    return dtos.substr(6, 2) + dtos.substr(4, 2) + dtos.substr(2, 2);
}

std::string PeriodCommand(const rt::Date& from, const rt::Date& to) {
    // Example: 1 March to 15 March 2004 gives "d_010304_150304".
    return "d_" + DdMmYy(from) + "_" + DdMmYy(to);
}

std::string RequestFileName(std::string_view name) {
    // Only "cmd", in any letter case, is redirected to the command file; other names pass
    // unchanged.
    return rt::Upper(name) == "CMD" ? kCommandFile : std::string(name);
}

std::string JoinClosingTags(std::string_view text) {
    // Drops the line break before each closing tag, so "a\r\n</b>" becomes "a</b>"; from skips the
    // two break characters, and the next search starts at the "</".
    static constexpr std::string_view kBreak = "\r\n</";
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kBreak); at != std::string_view::npos;
         at = text.find(kBreak, from)) {
        out.append(text.substr(from, at - from));
        from = at + 2;  // the "</" stays
    }
    out.append(text.substr(from));
    return out;
}

CharMap CharacterMap() {
    // Characters that would break a quoted XML attribute become blanks, and Latin letters with
    // diacritics become plain ASCII, with Đ and đ as two letters.
    return {{"\"", " "}, {"&", " "},  {"'", " "},  {"<", " "}, {">", " "},
            {"Č", "C"},  {"č", "c"},  {"Ć", "C"},  {"ć", "c"}, {"Š", "S"},
            {"š", "s"},  {"Đ", "DJ"}, {"đ", "dj"}, {"Ž", "Z"}, {"ž", "z"}};
}

std::string FormatTxt(const CharMap& map, std::string_view text) {
    std::string out(text);
    // Replacements run one after another over the whole text in map order; no replacement contains
    // a later key, so the order has no effect.
    for (const auto& [find, replacement] : map) out = rt::StrTran(out, find, replacement);
    return out;
}

std::string Envelope(std::string_view root, const std::vector<std::string>& records) {
    std::string data;
    // Each record gets a tab in front and CR LF after it, and one more CR LF comes before the
    // closing root tag.
    for (const std::string& r : records) data += "\t" + r + kCrLf;
    const std::string r(root);
    // The DOCTYPE names root plus ".dtd", so root "Artikli" refers to "Artikli.dtd".
    return std::string("<?xml version=\"1.0\" standalone=\"no\"?>") + kCrLf + "<!DOCTYPE " + r +
           " SYSTEM " + Quoted(r + ".dtd") + ">" + kCrLf + "<" + r + ">" + kCrLf + data + kCrLf +
           "</" + r + ">" + kCrLf;
}

std::string ArticleRecord(std::string_view name, rt::Money price, long long vat,
                          std::string_view unit, long long plu, int width) {
    // The name is cut or padded to width; unit "KOM" in any letter case gives Mes "0" and any
    // other unit gives "1"; Dep is always "0".
    return "<Plu Des=" + Quoted(rt::PadR(rt::Left(name, width), width)) +
           " Price=" + Quoted(price.Text()) + " Vat=" + Quoted(std::to_string(vat)) +
           " Dep=" + Quoted("0") + " Mes=" + Quoted(rt::Upper(unit) == "KOM" ? "0" : "1") + ">" +
           std::to_string(plu) + "</Plu>";
}

std::string TestArticlesXml(bool vatPayer) {
    // Built directly rather than through Envelope, so the record has no leading tab and no blank
    // line comes before the closing tag; Vat is "3" for a VAT payer and "0" otherwise.
    const std::string record = std::string("<Plu Des=\"") + rt::PadR(kTestName, kNameWidth) +
                               "\" Price=\"0.00\" Vat=\"" + (vatPayer ? "3" : "0") +
                               "\" Dep=\"0\" Mes=\"0\">" + kTestPlu + "</Plu>";
    return std::string("<?xml version=\"1.0\" standalone=\"no\"?>") + kCrLf +
           "<!DOCTYPE Artikli SYSTEM \"Artikli.dtd\">" + kCrLf + "<Artikli>" + kCrLf + record +
           kCrLf + "</Artikli>" + kCrLf;
}

std::string ResultText(std::string_view code) {
    // An unknown code keeps its trimmed text in the message, so "99" gives "Nepoznata greska
    // (99)".
    const std::string trimmed = rt::AllTrim(code);
    for (const Code& c : kCodes)
        if (trimmed == c.code) return c.text;
    return "Nepoznata greska (" + trimmed + ")";
}

}  // namespace vido::comtrade
