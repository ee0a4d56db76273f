// The fiscal receipt of the exchange-folder driver: the mirror brought up to the receipt in
// the database, then the receipt's articles, lines and payments as three requests.
#include <QPointer>

#include <cmath>
#include <utility>

#include "platform/gui/app.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/comtrade/comtradereceipt.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpfilereceipt.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/fprequestnote.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

namespace {

constexpr const char* kArticlesNotSent = "Neuspelo slanje artikala.";
constexpr const char* kArticlesNotWritten = "Neuspeli upis artikala.";
constexpr const char* kNotIssued = "Neuspelo izdavanje racuna.";
constexpr const char* kStillOpen = "\r\nRacun je ostao otvoren.";
constexpr const char* kNotNoted =
    "Zahtev za racun nije zapisan u bazu: nista nije poslato.\r\nRacun je ostao otvoren.";
constexpr const char* kIssuedOther =
    "Program uredjaja je vec izdao ovaj racun, sa stavkama kakve su tada bile.\r\nVratite "
    "stavke kako su izdate i ponovo zavrsite racun. Nista nije poslato.";
constexpr const char* kAnswerGivenUp =
    "Program uredjaja nije odgovorio: nije poznato da li je racun izdat.\r\nRacun je ostao "
    "otvoren. Kada program uredjaja odgovori, pritisnite End: izdat racun se upisuje, a "
    "neizdat se salje ponovo.";

long long Thousandths(double kol) { return std::llround(kol * 1000); }

std::string TooLarge(const FpLine& line) {
    return "Kolicina artikla " + line.naziv +
           " je prevelika za fiskalni uredjaj.\r\nRacun je ostao otvoren.";
}

}  // namespace

std::pair<bool, rt::Money> TFpComTrade::RacunInfo() { return {false, rt::Money()}; }

bool TFpComTrade::RacunPlati(rt::Money) { return true; }

void TFpComTrade::Tekst(const std::vector<std::string>&) {}

int TFpComTrade::NameWidth() const {
    const long long width = SysApp ? SysApp->Get("MaxLength").Int() : 0;
    return width > 0 ? int(width) : comtrade::kNameWidth;
}

rt::Value TFpComTrade::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = FpFocusBefore(owner);
    std::string stopped;
    {
        FpProgress progress(owner);
        stopped = Issue(dokId, pay, progress);
    }
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, stopped.empty(), stopped);
}

long long TFpComTrade::ReceiptMark(const std::string& dokId) {
    const std::string number = rt::Right(dokId, 6);
    if (number.size() != 6 || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(number);
}

TFpComTrade::Earlier TFpComTrade::SettleEarlier(const std::string& dokId,
                                                const std::string& content) {
    // This run's receipt request given up on: its answer is looked for once more; while
    // its sale is not settled it is waited for, and nothing goes without it.
    if (outstanding == comtrade::kReceiptCommand && lostReceipt_) {
        Settle(false);
        const std::optional<FpRequest> noted = NotedRequest(kClassName, *lostReceipt_);
        if (outstanding && noted && !noted->settled && !Settle()) return Earlier::Waiting;
        ReleaseReceipt();
    }
    Earlier earlier = Earlier::None;
    for (const FpRequest& r : NotedRequests(kClassName)) {
        if (r.dokid != dokId) {
            if (r.settled) DropRequest(kClassName, r.dokid);
            continue;
        }
        // Issued: the receipt is this sale's while its lines are the ones issued. Kept, so
        // that other lines are never sent as long as the sale is not back to them.
        if (r.odgovor == comtrade::kOk) {
            earlier = r.sadrzaj == content ? Earlier::Printed : Earlier::Differs;
            if (earlier == Earlier::Differs) continue;
            AckSent(dokId);
        }
        // Refused, or the cashier's word settled the sale without an answer.
        DropRequest(kClassName, r.dokid);
    }
    return earlier;
}

void TFpComTrade::AckSent(const std::string& dokId) {
    // The answer itself decides what was printed; the acknowledgement only backs it in the
    // note, so a refused write changes nothing here.
    static_cast<void>(NoteAckedAll(dokId, 0, NotedSent(dokId)));
}

std::string TFpComTrade::Issue(const std::string& dokId, TType& pay, const FpProgress& progress) {
    const FpFileReceipt receipt = FpPrepareFileReceipt(dokId, progress);
    if (!receipt.stopped.empty()) return receipt.stopped;
    TProgBar* bar = progress.get() ? progress->PBarProd : nullptr;
    const long rows = long(receipt.lines.size());

    // Every line must fit the device's entries before anything goes out. Each entry is a
    // sale command of its line, as the note records it.
    std::vector<std::string> entries;
    std::vector<FpAckedLine> sent;
    for (std::size_t row = 0; row < receipt.lines.size(); ++row) {
        const FpLine& line = receipt.lines[row];
        const auto texts = comtrade::QuantityTexts(Thousandths(line.kol));
        if (!texts) return TooLarge(line);
        for (const std::string& q : *texts) {
            entries.push_back(comtrade::LineEntry(q, line.plu));
            sent.push_back(
                {line.plu, double(comtrade::QuantityThousandths(q)) / 1000, line.cena, row});
        }
    }
    const std::string lines = comtrade::Envelope("ArtRacun", entries);
    const std::string payments = comtrade::Envelope(
        "Placanja", comtrade::PaymentEntries(FpPayPart(pay, "Got"), FpPayPart(pay, "Cek"),
                                             FpPayPart(pay, "Rac"), FpPayPart(pay, "Kre")));
    // An earlier request of a receipt first: its answer would be read as this one's.
    switch (SettleEarlier(dokId, lines + payments)) {
        case Earlier::Printed: return "";
        case Earlier::Differs: return kIssuedOther;
        case Earlier::Waiting: return std::string(comtrade::kBusy) + kStillOpen;
        case Earlier::None: break;
    }
    if (!Free()) return std::string(comtrade::kBusy) + kStillOpen;
    if (!Started()) return kArticlesNotSent;

    std::vector<std::string> records;
    TFpProdaja::Stage(bar, rows);
    for (long i = 0; i < rows; ++i) {
        TFpProdaja::Advance(bar, i + 1);
        const FpLine& line = receipt.lines[std::size_t(i)];
        records.push_back(comtrade::ArticleRecord(FormatTxt(line.naziv), line.cena, line.tarifa,
                                                  line.jm, line.plu, NameWidth()));
    }
    if (!ReqSend(comtrade::kArticlesFile, comtrade::Envelope("Artikli", records)))
        return NotPlaced(kFixAndEnd);
    if (!Request("1")) return kArticlesNotSent;
    if (!Request("8")) return kArticlesNotWritten;

    TFpProdaja::Stage(bar, rows);
    for (long i = 0; i < rows; ++i) TFpProdaja::Advance(bar, i + 1);
    if (!ReqSend("ArtRacun.Xml", lines) || !ReqSend("Placanja.Xml", payments))
        return NotPlaced(kFixAndEnd);
    // Noted before it goes, with the lines it sells: a request given up on, or a run ended
    // before its answer, leaves the answer to come to this sale and what it printed.
    if (!NoteRequest(kClassName, dokId, comtrade::kCommandFile, lines + payments)) return kNotNoted;
    if (!NoteSentAll(dokId, 0, sent)) {
        DropRequest(kClassName, dokId);
        return kNotNoted;
    }
    if (!ReqSend("CMD", comtrade::kReceiptCommand)) {
        // Nothing of it went: the note says so.
        if (NoteSentAll(dokId, 0, {})) DropRequest(kClassName, dokId);
        return NotPlaced(kFixAndEnd);
    }
    // Its answer limit runs from now; the time noted just before it went stands if this fails.
    NoteRequestPlaced(kClassName, dokId);
    // A receipt given up on tells the cashier once, with what to do, in the stop below.
    if (ReqAnswer(false)) {
        AckSent(dokId);
        DropRequest(kClassName, dokId);
        return "";
    }
    // Refused: not printed, and its request says so until the sale is settled.
    if (!answered_.empty()) {
        if (!NoteRequestAnswer(kClassName, dokId, answered_)) DropRequest(kClassName, dokId);
        return kNotIssued;
    }
    // Given up on, or its answer unreadable: it may be printed yet.
    lostReceipt_ = dokId;
    justGaveUp_ = true;
    return refused_.empty() ? kAnswerGivenUp
                            : RefusedAnswerText(ExchangeFile(comtrade::kAnswerFile), refused_) +
                                  "\r\n" + kAnswerGivenUp;
}

FpLastReceipt TFpComTrade::LastReceipt(long long mark, rt::Money amount) {
    return FpLastReceiptOf(AnsweredOf(mark), amount);
}

FpPrinted TFpComTrade::AnsweredOf(long long mark) {
    // The answer awaited for this receipt: looked for right after the cashier stopped
    // waiting, waited for later.
    if (lostReceipt_ && mark >= 0 && ReceiptMark(*lostReceipt_) == mark)
        Settle(!std::exchange(justGaveUp_, false));
    for (const FpRequest& r : NotedRequests(kClassName)) {
        if (mark < 0 || ReceiptMark(r.dokid) != mark || !r.odgovor) continue;
        const bool issued = *r.odgovor == comtrade::kOk;
        if (issued) AckSent(r.dokid);
        DropRequest(kClassName, r.dokid);
        if (lostReceipt_ == r.dokid) ReleaseReceipt();
        return issued ? FpPrinted::Yes : FpPrinted::No;
    }
    return FpPrinted::Unknown;
}

}  // namespace vido
