/*
 * Translates promotion rules written with Serbian keywords into SQL and shows, for each active
 * rule, the statement that would pick the receipt's matching lines. SQLTRANSLATE cuts the text at
 * quoted literals and hands each stretch between them to TranslatePlain, which matches the keyword
 * table where words begin. POPUST reads the receipt's counters into a record and builds the line
 * query once. For each rule it then runs the aggregate statements over that query and merges their
 * columns. It builds the condition in two passes: one fills @TABELA and @USLOV, the next the DOK.
 * and AGG. parameters.
 */
#include "vido/shell/popust.h"

#include <array>
#include <utility>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/shell/appsys.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

// Serbian phrase (without its delimiting blanks) and its SQL text, longest phrases first
// where one contains another.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kKeywords{{
    {"odaberi", "select"},
    {"kao", "as"},
    {"saberi(", "sum("},
    {"prebroj(", "count("},
    {"minimalni(", "min("},
    {"maksimalni(", "max("},
    {"iz", "from"},
    {"gde", "where"},
    {"i", "and"},
    {"ili", "or"},
    {"ne", "not"},
    {"u suprotnom", "else"},
    {"u", "in"},
    {"jedinstveno", "distinct"},
    {"slucaj", "case"},
    {"kada je", "when"},
    {"onda", "then"},
    {"zavrsi", "end"},
    {"izmedju", "between"},
    {"pripada grupi", "in"},
    {"sortiraj po", "order by"},
    {"grupisi po", "group by"},
    {"netacno", "false"},
    {"tacno", "true"},
}};

// Word bytes are letters, digits, underscore, the dot of qualified names, the placeholder signs,
// and every byte from 0x80 up, so a multibyte character stays inside its word.
bool IsWordByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || c == '_' || c == '.' || c == '$' || c == '@';
}

// A name excludes $ and @, so a placeholder ends where the next one begins: "$A@B" is copied as
// "$A" and then "@B".
bool IsNameByte(char c) { return IsWordByte(c) && c != '$' && c != '@'; }

// Translates one stretch of text that holds no literal.
std::string TranslatePlain(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '$' || c == '@') {  // a placeholder keeps its case
            std::size_t j = i + 1;
            while (j < text.size() && IsNameByte(text[j])) ++j;
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        // Keywords are tried only where a word begins, so the "iz" inside "niz" is never replaced.
        bool atWordStart = i == 0 || !IsWordByte(text[i - 1]);
        if (atWordStart && IsWordByte(c)) {
            // The rest of the text is lowered before comparing, so "ODABERI" and "Odaberi" both
            // become select.
            std::string lowered = rt::Lower(text.substr(i));
            bool replaced = false;
            for (const auto& [serbian, sql] : kKeywords) {
                if (lowered.compare(0, serbian.size(), serbian) != 0) continue;
                std::size_t end = i + serbian.size();
                // The end-of-word test is what keeps "i" from taking the start of "ili", or "iz"
                // that of "izmedju", whatever the table order. A phrase ending in "(" needs no
                // such test.
                bool endsWord =
                    serbian.back() == '(' || end >= text.size() || !IsWordByte(text[end]);
                if (!endsWord) continue;
                out.append(sql);
                i = end;
                replaced = true;
                break;
            }
            if (replaced) continue;
            // A word that matched no keyword is copied lower-cased and skipped whole, so no
            // keyword is sought inside it.
            std::size_t j = i;
            while (j < text.size() && IsWordByte(text[j])) ++j;
            out += rt::Lower(text.substr(i, j - i));
            i = j;
            continue;
        }
        // Blanks, operators and parentheses pass through unchanged.
        out += c;
        ++i;
    }
    return out;
}

// Removes tabs, turns CR LF into one blank and trims.
std::string Flatten(std::string text) {
    // Tabs go before line breaks are joined, so CR, tab, LF also becomes one blank.
    text = rt::StrTran(text, "\t", "");
    text = rt::StrTran(text, "\r\n", " ");
    return rt::AllTrim(text);
}

// Counts the client's documents of this shop and kind with type S or V: all of them, those dated
// DATUMOD to DATUMDO, and those on DATUMDO. Each count gets one added. The server's current time
// comes alongside, split into date, time and their parts.
constexpr const char* kCountersSql =
    "select case when d.godbroj is null then -1 else d.godbroj+1 end as godbroj,\r\n"
    "case when d.mesbroj is null then -1 else d.mesbroj+1 end as mesbroj,\r\n"
    "case when d.danbroj is null then -1 else d.danbroj+1 end as danbroj,\r\n"
    "d.vreme::timestamp as stamp,\r\n"
    "d.vreme::date as datum,\r\n"
    "d.vreme::time as vreme,\r\n"
    "extract(year from d.vreme) as godina,\r\n"
    "extract(month from d.vreme) as mesec,\r\n"
    "extract(day from d.vreme) as danumes,\r\n"
    "extract(isodow from d.vreme) as danuned,\r\n"
    "extract(hour from d.vreme) as sat,\r\n"
    "extract(min from d.vreme) as minut\r\n"
    "from (select count(dokid) as godbroj,\r\n"
    "count(case when datum::date between $DATUMOD and $DATUMDO then dokid else null end) as "
    "mesbroj,\r\n"
    "count(case when datum::date=$DATUMDO then dokid else null end) as danbroj,\r\n"
    "now() as vreme\r\n"
    "from vido_dok\r\n"
    "where kid=$KLIJENT\r\n"
    "and objekat=$OBJEKAT\r\n"
    "and vd=$VD\r\n"
    "and tip in ('S','V') ) d;\r\n";

// The receipt's lines in line order, with the article's code, its first two characters, its group
// and its name. The outer joins keep a line whose article or group row is missing, with nulls
// there.
constexpr const char* kLinesSql =
    "select r.dokstav as rbroj,\r\n"
    "r.sifra as id,\r\n"
    "a.orgsifra as sifra,\r\n"
    "left(a.orgsifra,2)::char(2) as org,\r\n"
    "g.grupa::char(3) as grp,\r\n"
    "a.naziv,\r\n"
    "r.kol,\r\n"
    "r.cena,\r\n"
    "r.iznos\r\n"
    "from (select *\r\n"
    "from vido_stav\r\n"
    "where kid=$KLIJENT and dokid=$DOKID) r\r\n"
    "left outer join artikli a on a.sifra=r.sifra\r\n"
    "left outer join artikli_grupe g on g.artikal=r.sifra\r\n"
    "order by r.dokstav\r\n";

// Active rules in poredak order; each row gives naziv, agregati and uslov.
constexpr const char* kRulesSql = "select * from akcije where status=true order by poredak;";

// The result of filling @TABELA and @USLOV becomes the query of a second TQuery, which then gets
// the DOK. and AGG. parameters.
constexpr const char* kConditionSql = "select *\r\nfrom (@TABELA) r\r\nwhere @USLOV;\r\n";

// The first row of a query as a record; empty when the server gave no row or no result.
TType FirstRow(const std::string& sql) {
    TType row;
    auto res = relata::PGUSE(nullptr, sql);
    if (res && res->Exist()) {
        res->GoTop();
        // Columns are counted from 1 in FieldGet and from 0 in FName, hence f - 1.
        for (long f = 1; f <= res->cols; ++f)
            row.SetNoIVar(res->FName(int(f - 1)), res->FieldGet(f));
    }
    relata::PGCLOSE(res);
    return row;
}

// An aggregate statement never writes: it runs in a read-only transaction of its own.
TType ReadOnlyRow(const std::string& sql) {
    // If the read-only transaction cannot start, the statement is not run and adds nothing to the
    // rule's aggregates.
    if (!relata::PGEXEC(nullptr, "start transaction read only;", false)) return {};
    TType row = FirstRow(sql);
    // The rollback ends the transaction whatever the statement did, so the next statement starts
    // outside it.
    relata::PGEXEC(nullptr, "rollback;", false);
    return row;
}

// Each field becomes a parameter named prefix plus field name: IZNOS becomes DOK.IZNOS.
void AddPrefixed(TQuery& q, const TType& record, const std::string& prefix) {
    for (std::size_t i = 0; i < record.Size(); ++i)
        q.SetNoIVar(prefix + record.NameAt(i), record.ValueAt(i));
}

}  // namespace

std::string SQLTRANSLATE(std::string_view source) {
    std::string out;
    std::size_t i = 0;
    while (i < source.size()) {
        if (source[i] == '\'') {  // a literal, '' inside it included, is copied unchanged
            std::size_t j = i + 1;
            while (j < source.size()) {
                if (source[j] == '\'') {
                    // A doubled quote keeps the literal open: 'A''B' is copied whole as one
                    // literal.
                    if (j + 1 < source.size() && source[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            // A literal with no closing quote runs to the end of the source and is copied as it
            // stands.
            out.append(source.substr(i, j - i));
            i = j;
            continue;
        }
        // The plain stretch ends at the next quote, so TranslatePlain never sees literal text.
        std::size_t j = source.find('\'', i);
        if (j == std::string_view::npos) j = source.size();
        out += TranslatePlain(source.substr(i, j - i));
        i = j;
    }
    return out;
}

void POPUST(const std::string& dokId, rt::Money iznos) {
    // Without SysPos the client parameter is the empty text.
    std::string firm = SysPos ? SysPos->Get("Kli_Sifra").ToText() : "";
    rt::Date today = Today();
    // The month counter runs from the first day of the current month through today.
    rt::Date monthStart = rt::Date::FromYmd(today.Year(), today.Month(), 1);

    TQuery counters;
    counters.Query = kCountersSql;
    counters.SetNoIVar("KLIJENT", firm);
    // Characters 1 to 3 of dokId give the shop and characters 4 to 6 the document kind.
    counters.SetNoIVar("OBJEKAT", rt::SubStr(dokId, 1, 3));
    counters.SetNoIVar("VD", rt::SubStr(dokId, 4, 3));
    counters.SetNoIVar("DATUMOD", monthStart);
    counters.SetNoIVar("DATUMDO", today);
    // IZNOS is added after the counters are read, so the DOK. parameters are the counters plus the
    // amount passed in.
    TType dok = FirstRow(counters.Result());
    dok.SetNoIVar("IZNOS", iznos.ToNumber());

    TQuery lines;
    lines.Query = kLinesSql;
    lines.SetNoIVar("KLIJENT", firm);
    lines.SetNoIVar("DOKID", dokId);
    // The filled line query is kept as text and used as a subquery in every rule's aggregates and
    // condition.
    const std::string linesText = lines.Result();

    auto rules = relata::PGUSE(nullptr, kRulesSql);
    // Without a rules result nothing is shown.
    if (!rules) return;
    for (rules->GoTop(); !rules->Eof(); rules->Skip()) {
        std::string naziv = rt::RTrim(rules->FieldGet("naziv").ToText());
        TType agg;
        std::string agregati = Flatten(rules->FieldGet("agregati").ToText());
        if (!agregati.empty() && agregati.back() == ';') agregati.pop_back();
        if (!agregati.empty()) {
            rt::Value pieces = READDEFFROMSTRING(agregati, ";", "NE");
            for (std::size_t p = 1; p <= pieces.Size(); ++p) {
                TQuery q;
                // $RACUN stands for the receipt's lines as a subquery aliased r: "odaberi
                // saberi(iznos) kao ukupno iz $RACUN" becomes "select sum(iznos) as ukupno from
                // (...) r".
                q.Query = rt::StrTran(SQLTRANSLATE(pieces[p].ToText()), "$RACUN",
                                      "(" + linesText + ") r");
                AddPrefixed(q, dok, "DOK.");
                TType row = ReadOnlyRow(q.Result());
                // Each statement's columns go into agg, which supplies the AGG. parameters of this
                // rule's condition.
                for (std::size_t i = 0; i < row.Size(); ++i)
                    agg.SetNoIVar(row.NameAt(i), row.ValueAt(i));
            }
        }
        // The condition goes in first; its own placeholders are then filled by the
        // parameters of the second pass.
        std::string uslov = rt::StrTran(Flatten(rules->FieldGet("uslov").ToText()), "$STV.", "");
        TQuery shape;
        shape.Query = kConditionSql;
        shape.SetNoIVar("TABELA", rt::Value::Tagged(linesText, rt::TextTag::Sql));
        // uslov lost its $STV. prefixes above, so a column written $STV.kol is the plain kol of
        // the r subquery.
        shape.SetNoIVar("USLOV", rt::Value::Tagged(SQLTRANSLATE(uslov), rt::TextTag::Sql));
        TQuery condition;
        condition.Query = shape.Result();
        AddPrefixed(condition, dok, "DOK.");
        AddPrefixed(condition, agg, "AGG.");
        // The template is shown as written, with its @ slots still open, and then the filled
        // statement. Neither is run.
        rt::MsgBox(kConditionSql, naziv);
        rt::MsgBox(condition.Result(), naziv);
    }
    relata::PGCLOSE(rules);
}

}  // namespace vido
