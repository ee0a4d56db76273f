/*
 * Checks SQLTRANSLATE, which rewrites Serbian query words into SQL keywords, including phrases of
 * several words. Outside quotes, words come out lower case, even non-keywords such as Šifra.
 * Quoted literals, $ placeholders and words that merely contain a keyword keep their form.
 */
#include <gtest/gtest.h>

#include "vido/shell/popust.h"

// Phrases map as a whole: "grupisi po" to "group by", "u suprotnom" to "else", "pripada grupi" to
// "in", and "slucaj kada je" to "case when", with "je" dropped. Keywords match in any case.
TEST(SqlTranslate, SerbianKeywordsBecomeSql) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ODABERI sifra, SABERI(iznos) KAO ukupno IZ r GDE kol > 1 I NE cena = 0 GRUPISI PO sifra",
         "select sifra, sum(iznos) as ukupno from r where kol > 1 and not cena = 0 group by sifra"},
        {"slucaj kada je kol > 1 onda 1 u suprotnom 0 zavrsi",
         "case when kol > 1 then 1 else 0 end"},
        {"grp u ('001','002') ili org pripada grupi ('10')",
         "grp in ('001','002') or org in ('10')"},
        {"netacno ili tacno", "false or true"},
        {"prebroj(*) kao n, minimalni(cena), maksimalni(kol) iz r sortiraj po rbroj",
         "count(*) as n, min(cena), max(kol) from r order by rbroj"},
        {"odaberi jedinstveno sifra iz r gde kol izmedju 1 i 5",
         "select distinct sifra from r where kol between 1 and 5"},
    };
    // Each case names its input, so a failure shows which text went wrong.
    for (const auto& c : cases) EXPECT_EQ(vido::SQLTRANSLATE(c.in), c.out) << c.in;
}

// Keyword words inside quotes stay, and a doubled quote does not end the literal. "niz" and
// "gdeiz" contain "iz" without being that word, and "$DOK.IZNOS" keeps its upper case.
TEST(SqlTranslate, LiteralsNamesAndPlaceholdersStayAsWritten) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"naziv = 'MLEKO'", "naziv = 'MLEKO'"},
        {"naziv = 'KAO I IZ' ili naziv = 'O''NEIL I'", "naziv = 'KAO I IZ' or naziv = 'O''NEIL I'"},
        {"niz = 1", "niz = 1"},
        {"gdeiz = 1 i r.iznos > 0", "gdeiz = 1 and r.iznos > 0"},
        {"$DOK.IZNOS > 100 I kol > $AGG.UKUPNO", "$DOK.IZNOS > 100 and kol > $AGG.UKUPNO"},
        {"Šifra = 1", "šifra = 1"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vido::SQLTRANSLATE(c.in), c.out) << c.in;
}
