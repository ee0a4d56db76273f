/*
 * Drives a register that is reached only through files staged here and placed into subfolders of
 * the exchange folder. Queries and settings the register cannot take either return at once or tell
 * the cashier to use the register. Racun wraps Issue between a progress window and restoring
 * focus. Issue turns the prepared receipt into Bon text, notes its lines as sent, then delivers
 * the file with its placing record, and notes the lines acknowledged only once the file is placed.
 * LastReceipt reads that placing record and the folders back.
 */
#include "vido/fiscal/colibri/tfpcolibri.h"

#include <QDir>
#include <QPointer>

#include <cmath>

#include "platform/gui/app.h"
#include "relata/pgquery.h"
#include "runtime/codepage.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/colibri/colibribon.h"
#include "vido/fiscal/colibri/colibriplacing.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpfilereceipt.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

namespace {

constexpr const char* kNotSupported = "Nije podrzano od strane Fp-a.";
constexpr const char* kBon = "Bon";
constexpr const char* kUKasu = "UKasu";
constexpr const char* kOpen = "\r\nRacun je ostao otvoren.";

void Tell(const std::string& text) { rt::MsgBox(text, "Paznja"); }

const char* Subfolder(const std::string& name) {
    // A name ending in "bon", in any letter case, goes to "Bon"; every other name goes to "UKasu".
    return rt::Lower(rt::Right(name, 3)) == "bon" ? kBon : kUKasu;
}

std::string LinkedText(const std::string& folder) {
    return folder + " je link na drugi folder: kasi se pise samo u njen folder.";
}

// A file that did not reach the register's folder, with the reason where one is known, and
// what to do.
std::string NotDelivered(const char* what, const std::string& folder, const std::string& why,
                         const char* todo) {
    return std::string(what) + " nije predat kasi: " + (why.empty() ? folder : why) + ".\r\n" +
           todo;
}

}  // namespace

void TFpColibri::Init(const FpArgs& args) {
    // The path is trimmed here, but Create keeps a given path exactly as written.
    cPath = args.file.IsNil() ? std::string() : rt::AllTrim(args.file.ToText());
    // No-op lights by default give LedSend and LedReceive something to call; after Destroy clears
    // them, those methods skip the call.
    SetRx = [](bool) {};
    SetTx = [](bool) {};
}

void TFpColibri::Create(const FpArgs& given) {
    if (!given.file.IsNil()) cPath = given.file.ToText();
    // The staging folder, with any missing parents, must exist before a file can be written there
    // and moved over.
    QDir().mkpath(QString::fromStdString(StagingFolder()));
}

void TFpColibri::Destroy() {
    SetRx = nullptr;
    SetTx = nullptr;
}

bool TFpColibri::Open() {
    lConnected = true;
    return true;
}

bool TFpColibri::Close() {
    lConnected = false;
    return true;
}

std::pair<rt::Date, std::string> TFpColibri::Vreme(const rt::Date& date, const std::string& time) {
    // Empty arguments are filled from the computer's clock, and nothing is set on the register.
    return {date.IsEmpty() ? rt::Date::Today() : date, time.empty() ? rt::TimeText() : time};
}

std::pair<rt::Date, std::string> TFpColibri::Now() const {
    return {rt::Date::Today(), rt::TimeText()};
}

bool TFpColibri::Papir(int) { return true; }
bool TFpColibri::Poruka(const std::string&, const std::string&) { return true; }
bool TFpColibri::Status(const rt::Value&) { return true; }
std::pair<bool, rt::Money> TFpColibri::RacunInfo() { return {false, rt::Money()}; }
bool TFpColibri::RacunPlati(rt::Money) { return true; }
void TFpColibri::Tekst(const std::vector<std::string>&) {}

rt::Value TFpColibri::Depozit(rt::Money) {
    Tell(kNotSupported);
    return true;
}

bool TFpColibri::ArtikalTest() {
    Tell(kNotSupported);
    return true;
}

void TFpColibri::ArtikleCitaj(FpArticleScreen&) { Tell(kNotSupported); }

bool TFpColibri::ArtikalBrisi(long long, const std::string&) {
    Tell(kNotSupported);
    return false;
}

bool TFpColibri::Izvestaj(QWidget*, const std::string& tip, const rt::Date&, const rt::Date&) {
    const std::pair<const char*, const char*> kinds[] = {
        {"D", "Dnevnog izvestaja"},
        {"P", "Preseka stanja"},
        {"R", "Periodicnog izvestaja"},
        {"A", "Izvestaja pordatih artikala"},
    };
    // A kind not in the table gets no message, and the call still returns true.
    for (const auto& [kind, name] : kinds)
        if (tip == kind) Tell(std::string("Izvodjenje '") + name + "' se vrsi na kasi.");
    return true;
}

bool TFpColibri::Letnje() {
    Tell("Postavka 'Letnje vreme +1h' se vrsi na kasi.");
    return true;
}

bool TFpColibri::Zimsko() {
    Tell("Postavka 'Zimsko vreme -1h' se vrsi na kasi.");
    return true;
}

// The marker is empty: only its name, placed into "UKasu", carries the request.
bool TFpColibri::Fioka() { return Send("of.sys", "") == Placed::Done; }

rt::Value TFpColibri::ArtikleBrisi() {
    if (Send("ik.sys", "") != Placed::Done) return false;
    relata::PGEXEC(nullptr, "delete from fp_artikli;");
    return true;
}

void TFpColibri::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpColibri::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

std::string TFpColibri::Target(const std::string& name) const {
    const std::string folder = ExchangeFolder(cPath);
    return folder.empty() ? "" : folder + "/" + Subfolder(name);
}

std::string TFpColibri::Shown(const std::string& name) const {
    const std::string target = Target(name);
    return target.empty() ? cPath : target;
}

Placed TFpColibri::Send(const std::string& name, const std::string& bytes) {
    LedSend(true);
    const std::string folder = ExchangeFolder(cPath);
    std::string why;
    // Without an exchange folder the result is Failed and nothing is staged.
    const Placed placed = folder.empty() ? Placed::Failed
                                         : StageAndCopy(folder, std::string(kUKasu) + "/" + name,
                                                        bytes, false, false, &why);
    LedSend(false);
    // A linked target gets its own message; any other outcome but Done names the reason, or else
    // the folder, and what to do.
    if (placed == Placed::LinkedFolder) Tell("Fajl nije predat kasi: " + LinkedText(Shown(name)));
    else if (placed != Placed::Done) Tell(NotDelivered("Fajl", Shown(name), why, kFixAndRetry));
    return placed;
}

rt::Value TFpColibri::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    // Focus is taken before the progress window opens and given back only after the inner block
    // has destroyed that window.
    QPointer<QWidget> focus = FpFocusBefore(owner);
    std::string stopped;
    {
        FpProgress progress(owner);
        stopped = Issue(dokId, pay, progress);
    }
    if (focus) platform::SetAppFocus(focus);
    // An empty stop text means the receipt completed.
    return FpReceiptOutcome::Result(pay, stopped.empty(), stopped);
}

std::string TFpColibri::Issue(const std::string& dokId, TType& pay, const FpProgress& progress) {
    const FpFileReceipt receipt = FpPrepareFileReceipt(dokId, progress);
    if (!receipt.stopped.empty()) return receipt.stopped;
    TProgBar* bar = progress.get() ? progress->PBarProd : nullptr;
    std::vector<colibri::BonLine> lines;
    TFpProdaja::Stage(bar, long(receipt.lines.size()));
    for (const FpLine& line : receipt.lines) {
        TFpProdaja::Advance(bar, long(lines.size() + 1));
        // Quantity goes into thousandths, rounded: 1.5 becomes 1500 and 0.0004 becomes 0.
        lines.push_back(
            {line.naziv, line.cena, std::llround(line.kol * 1000), line.plu, line.tarifa});
    }
    const auto [date, time] = Now();
    const colibri::Bon bon = colibri::BonText(date, time, dokId, lines,
                                              {FpPayPart(pay, "Kre"), FpPayPart(pay, "Cek"),
                                               FpPayPart(pay, "Rac"), FpPayPart(pay, "Got")});
    // A field too wide stops the receipt before anything is noted or staged.
    if (!bon.refused.empty()) return bon.refused + kOpen;
    const std::string name = colibri::BonName(dokId);
    // Recorded before it goes: the receipt's lines are what the register prints.
    const std::vector<FpAckedLine> sent = FpSaleLines(receipt.lines);
    // If noting fails, nothing is staged and the receipt stays open.
    if (!NoteSentAll(dokId, 0, sent))
        return std::string("Racun nije zabelezen u bazi: nije predat kasi.") + kOpen;
    LedSend(true);
    // Only at this point does the text become code page 852, after all width checks were done on
    // the UTF-8 text.
    const colibri::Delivery delivery =
        colibri::DeliverReceipt(ExchangeFolder(cPath), dokId, name, rt::Utf8ToCp852(bon.text));
    LedSend(false);
    // noted false means the placing record could not be written, and DeliverReceipt has already
    // deleted the staged file.
    if (!delivery.noted)
        return std::string("Racun nije zabelezen u bazi: nije predat kasi.") + kOpen;
    // Occupied: a file of the same name still lies in "Bon", so the register has not yet taken the
    // earlier receipt with these last five id characters.
    if (delivery.placed == Placed::Occupied)
        return "Kasa jos nije preuzela prethodni racun " + Shown(name) + "/" + name + kOpen;
    if (delivery.placed == Placed::LinkedFolder)
        return "Racun nije predat kasi: " + LinkedText(Shown(name)) + kOpen;
    if (delivery.placed != Placed::Done)
        return NotDelivered("Racun", Shown(name), delivery.why, kFixAndEnd);
    // Placed: the register prints it whole.
    static_cast<void>(NoteAckedAll(dokId, 0, sent));
    // No stop text is returned here, even when the acknowledgment above could not be noted.
    return "";
}

long long TFpColibri::ReceiptMark(const std::string& dokId) {
    return colibri::ReceiptMarkOf(dokId);
}

// Told by the placing's record and the folders only: with the server silent nothing is known.
FpLastReceipt TFpColibri::LastReceipt(long long mark, rt::Money amount) {
    return FpLastReceiptOf(colibri::PlacedReceipt(ExchangeFolder(cPath), mark), amount);
}

}  // namespace vido
