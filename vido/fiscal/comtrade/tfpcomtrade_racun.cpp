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
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

constexpr const char* kArticlesNotSent = "Neuspelo slanje artikala.";
constexpr const char* kArticlesNotWritten = "Neuspeli upis artikala.";
constexpr const char* kNotIssued = "Neuspelo izdavanje racuna.";
constexpr const char* kAnswerGivenUp =
    "Program uredjaja nije odgovorio: nije poznato da li je racun izdat.\r\nRacun je ostao "
    "otvoren.";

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
    QPointer<QWidget> focus = platform::SetAppFocus();
    std::string stopped;
    withdrawnAtOpen_.clear();  // what this run sends tells from now on
    // An earlier request first: its answer would be read as this receipt's.
    if (!Settle()) {
        notIssued_ = true;
        stopped = std::string(comtrade::kBusy) + "\r\nRacun je ostao otvoren.";
    } else if (!IssuedEarlier(dokId)) {
        FpProgress progress(owner);
        stopped = Issue(dokId, pay, progress);
    }
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, stopped.empty(), stopped);
}

bool TFpComTrade::IssuedEarlier(const std::string& dokId) {
    const bool issued = lostReceipt_ == dokId && lateIssued_ == true;
    lostReceipt_.reset();
    lateIssued_.reset();
    return issued;
}

std::string TFpComTrade::Issue(const std::string& dokId, TType& pay, const FpProgress& progress) {
    notIssued_ = true;
    const FpFileReceipt receipt = FpPrepareFileReceipt(dokId, progress);
    if (!receipt.stopped.empty()) return receipt.stopped;
    TProgBar* bar = progress.get() ? progress->PBarProd : nullptr;
    const long rows = long(receipt.lines.size());

    // Every line must fit the device's entries before anything goes out.
    std::vector<std::string> entries;
    for (const FpLine& line : receipt.lines) {
        const auto texts = comtrade::QuantityTexts(Thousandths(line.kol));
        if (!texts) return TooLarge(line);
        for (const std::string& q : *texts) entries.push_back(comtrade::LineEntry(q, line.plu));
    }

    std::vector<std::string> records;
    TFpProdaja::Stage(bar, rows);
    for (long i = 0; i < rows; ++i) {
        TFpProdaja::Advance(bar, i + 1);
        const FpLine& line = receipt.lines[std::size_t(i)];
        records.push_back(comtrade::ArticleRecord(FormatTxt(line.naziv), line.cena, line.tarifa,
                                                  line.jm, line.plu, NameWidth()));
    }
    ReqSend(comtrade::kArticlesFile, comtrade::Envelope("Artikli", records));
    if (!Request("1")) return kArticlesNotSent;
    if (!Request("8")) return kArticlesNotWritten;

    TFpProdaja::Stage(bar, rows);
    for (long i = 0; i < rows; ++i) TFpProdaja::Advance(bar, i + 1);
    ReqSend("ArtRacun.Xml", comtrade::Envelope("ArtRacun", entries));
    ReqSend("Placanja.Xml",
            comtrade::Envelope("Placanja", comtrade::PaymentEntries(
                                               FpPayPart(pay, "Got"), FpPayPart(pay, "Cek"),
                                               FpPayPart(pay, "Rac"), FpPayPart(pay, "Kre"))));
    notIssued_ = false;
    if (Request("2")) return "";
    // Refused, or taken back before the program took it: not printed.
    if (outstanding != "2") {
        notIssued_ = true;
        return kNotIssued;
    }
    lostReceipt_ = dokId;
    justGaveUp_ = true;
    return kAnswerGivenUp;
}

FpPrinted TFpComTrade::Printed(long long, rt::Money) {
    if (!lostReceipt_) {
        // A receipt request of an earlier run that the program never took.
        if (std::exchange(withdrawnAtOpen_, "") == "2") return FpPrinted::No;
        return notIssued_ ? FpPrinted::No : FpPrinted::Unknown;
    }
    // Right after the cashier stopped waiting it is looked for; later it is waited for.
    Settle(!std::exchange(justGaveUp_, false));
    if (!lateIssued_) return FpPrinted::Unknown;
    notIssued_ = !*lateIssued_;
    lostReceipt_.reset();
    lateIssued_.reset();
    return notIssued_ ? FpPrinted::No : FpPrinted::Yes;
}

}  // namespace vido
