// The fiscal receipt of the exchange-folder driver: the mirror brought up to the receipt in
// the database, then the receipt's articles, lines and payments as three requests.
#include <QPointer>

#include <cmath>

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
constexpr const char* kNotResent = "Racun nije ponovo poslat.\r\nRacun je ostao otvoren.";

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
    if (!IssuedEarlier(dokId, &stopped) && stopped.empty()) {
        FpProgress progress(owner);
        stopped = Issue(dokId, pay, progress);
    }
    if (focus) platform::SetAppFocus(focus);
    return FpReceiptOutcome::Result(pay, stopped.empty(), stopped);
}

std::optional<std::string> TFpComTrade::LateAnswer() const {
    // An empty file is one whose writer has not put the code in yet.
    std::optional<std::string> answer = SettledFile(ExchangeFile(comtrade::kAnswerFile), nSettle);
    if (answer && answer->empty()) return std::nullopt;
    return answer;
}

bool TFpComTrade::IssuedEarlier(const std::string& dokId, std::string* stopped) {
    if (!lostReceipt_) return false;
    if (*lostReceipt_ != dokId) {
        lostReceipt_.reset();
        return false;
    }
    if (const auto answer = LateAnswer(); answer && *answer == comtrade::kOk) {
        lostReceipt_.reset();
        return true;
    }
    if (ALERTBOX(nullptr, "Paznja", "Prethodni racun mozda je izdat.;Poslati ga ponovo ?",
                 {"Ne", "Da"}, 12) != 2)
        *stopped = kNotResent;
    return false;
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
    if (!answerLost) {
        notIssued_ = true;
        return kNotIssued;
    }
    lostReceipt_ = dokId;
    return kAnswerGivenUp;
}

FpPrinted TFpComTrade::Printed(long long, rt::Money) {
    if (!lostReceipt_) return notIssued_ ? FpPrinted::No : FpPrinted::Unknown;
    const std::optional<std::string> answer = LateAnswer();
    if (!answer) return FpPrinted::Unknown;
    lostReceipt_.reset();
    notIssued_ = *answer != comtrade::kOk;
    return notIssued_ ? FpPrinted::No : FpPrinted::Yes;
}

}  // namespace vido
