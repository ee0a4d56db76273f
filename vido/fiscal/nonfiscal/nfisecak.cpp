/*
 * Prints a stored document as a non-fiscal slip. NFISECAK takes the printer's name, kind, port and
 * speed from SysPos and looks up the printer function by that name. It reads the document's lines
 * from vido_stav joined to artikli and formats them with today's date and time through NfPrintout.
 * The text then goes to the chosen function. Nfisecak wraps NFISECAK as the NfSlipPrinter, and
 * InstallNfisecak registers one static instance of it.
 */
#include "vido/fiscal/nonfiscal/nfisecak.h"

#include <iostream>
#include <optional>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/fiscal/nonfiscal/nfprinters.h"
#include "vido/fiscal/nonfiscal/nfprintout.h"
#include "vido/shell/nfslip.h"

namespace vido {

namespace {

// SetNoIVar fills $KLIJENT and $DOKID from Klijent and DokId. The left join keeps a line whose
// article is missing from artikli, with an empty code and name, and the lines come in dokstav
// order.
constexpr const char* kLinesSql =
    "select s.dokstav as rbr, a.orgsifra as sifra, a.naziv, a.jm, s.kol, s.cena, s.iznos\r\n"
    "from (select *from vido_stav where kid=$KLIJENT and dokid=$DOKID) s\r\n"
    "left outer join artikli a on a.sifra=s.sifra\r\n"
    "order by dokstav;\r\n";

std::string Setting(const char* name) {
    const rt::Value v = SysPos ? SysPos->Get(name) : rt::Value();
    // A setting that is absent or not text gives an empty string, so an unset NFP_Driver finds no
    // printer.
    return v.IsText() ? rt::AllTrim(v.Text()) : std::string();
}

// Without SysPos the port and the speed are both 0.
int SettingNumber(const char* name) { return SysPos ? int(SysPos->Get(name).Int()) : 0; }

// The document's lines; none when the query failed.
std::optional<std::vector<NfLine>> ReadLines(const std::string& dokId) {
    auto q = TQuery::New();
    q->Query = kLinesSql;
    q->SetNoIVar("Klijent", SysPos ? SysPos->Get("Kli_Sifra") : rt::Value(""));
    q->SetNoIVar("DokId", dokId);
    auto res = relata::PGUSE(nullptr, rt::Value(q));
    // A failed or erroring query gives nullopt, so the caller prints nothing rather than a slip
    // with missing lines. The result is closed on both paths.
    if (!res || !res->ResultErrorMessage().empty()) {
        relata::PGCLOSE(res);
        return std::nullopt;
    }
    std::vector<NfLine> lines;
    for (; !res->Eof(); res->Skip())
        lines.push_back({res->GetNoIVar("Rbr"), res->GetNoIVar("Naziv"), res->GetNoIVar("Kol"),
                         res->GetNoIVar("Cena"), res->GetNoIVar("Iznos")});
    relata::PGCLOSE(res);
    return lines;
}

class Nfisecak : public NfSlipPrinter {
public:
    void Print(QWidget* owner, const std::string& dokId) override { NFISECAK(owner, dokId); }
};

}  // namespace

void NFISECAK(QWidget* owner, const std::string& dokId) {
    if (NoNfPrinter()) return;
    const std::string name = Setting("NFP_Driver");
    const NfPrinterFn printer = FindNfPrinter(name);
    if (!printer) {
        std::cerr << "vido: no slip printer function \"" << NfBlankControls(name)
                  << "\"; the slip of " << dokId << " is not printed\n";
        return;
    }
    const auto lines = ReadLines(dokId);
    // A query that succeeds with no rows still prints a slip, with no lines in it.
    if (!lines) return;
    const std::string text = NfPrintout(dokId, *lines, rt::Date::Today(), rt::TimeText());
    // NFP_Type goes in capitals because the printer functions choose between the parallel and
    // serial paths by it.
    printer(owner, text, rt::Upper(Setting("NFP_Type")), SettingNumber("NFP_Port"),
            SettingNumber("NFP_Speed"));
}

void InstallNfisecak() {
    static Nfisecak printer;
    SetNfSlipPrinter(&printer);
}

}  // namespace vido
