/*
 * Simulates a fiscal device for each driver operation. Every device exchange becomes Message,
 * which lights the send lamp and then the receive lamp for kLampMs each while the calling thread
 * sleeps. Create installs do-nothing lamp callbacks and Destroy clears them, so LedSend and
 * LedReceive skip the call before Create and after Destroy. Racun follows the receipt flow: a
 * progress window, FpArtikliUpkeep keeping the fp_artikli mirror, one exchange per sale line, then
 * the focus handed back. Reports, deposits and the other announcing operations show message boxes
 * where a device would print or act.
 */
#include "vido/fiscal/tfptest.h"

#include <QPointer>
#include <QThread>

#include "platform/gui/app.h"
#include "platform/gui/msgbox.h"
#include "relata/pgquery.h"
#include "runtime/number.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fpreceiptoutcome.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

// Half of a simulated exchange, in milliseconds.
constexpr unsigned long kLampMs = 30;

}  // namespace

void TFpTest::Create(const FpArgs&) {
    // Each lamp callback ignores its state, but being non-null it is called by LedSend and
    // LedReceive until Destroy clears both.
    SetRx = [](bool) {};
    SetTx = [](bool) {};
}

void TFpTest::Destroy() {
    // With the callbacks cleared, an exchange after Destroy only sleeps.
    SetRx = nullptr;
    SetTx = nullptr;
}

bool TFpTest::Open() {
    lConnected = true;
    return true;
}

bool TFpTest::Close() {
    lConnected = false;
    return true;
}

void TFpTest::LedSend(bool on) {
    if (SetTx) SetTx(on);
}

void TFpTest::LedReceive(bool on) {
    if (SetRx) SetRx(on);
}

void TFpTest::Send() {
    LedSend(true);
    // Sleeps on the calling thread, the GUI thread during a receipt, so one Message blocks for
    // about 2 × 30 = 60 ms.
    QThread::msleep(kLampMs);
    LedSend(false);
}

void TFpTest::Receive() {
    LedReceive(true);
    QThread::msleep(kLampMs);
    LedReceive(false);
}

void TFpTest::Message() {
    Send();
    Receive();
}

bool TFpTest::Announce(const std::string& text, const std::string& title) {
    Message();
    rt::MsgBox(text, title);
    return true;
}

std::pair<rt::Date, std::string> TFpTest::Vreme(const rt::Date& date, const std::string& time) {
    // An empty date or time is filled from this machine's clock; given values come back unchanged,
    // as if the device had been set to them.
    std::pair<rt::Date, std::string> now{date.IsEmpty() ? rt::Date::Today() : date,
                                         time.empty() ? rt::TimeText() : time};
    Message();
    return now;
}

bool TFpTest::Papir(int) {
    Message();
    return true;
}

bool TFpTest::Poruka(const std::string&, const std::string&) {
    Message();
    return true;
}

rt::Value TFpTest::Depozit(rt::Money amount) {
    // Only an amount above zero takes the first wording; zero and below take the second.
    const std::string text = rt::NTRIM(rt::Number(amount.ToDouble()));
    Announce(std::string(amount > rt::Money() ? "Sluzbena uplata od " : "Sluzbena isplata od ") +
                 text + " dinara.",
             "Info");
    return true;
}

bool TFpTest::Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od,
                       const rt::Date& to) {
    Message();
    // Each known report type shows one box naming it; an unknown type gets only the exchange and
    // still reports success.
    if (tip == "D") {
        rt::MsgBox("Dnevni izvestaj.");
        // The simulated device keeps its articles only in the mirror.
        if (ALERTBOX(owner, "Paznja", "Obrisati artikle iz FP-a ?", {"Ne", "Da"}, 12) == 2)
            ArtikleBrisi();
    } else if (tip == "P") {
        rt::MsgBox("Presek stanja.");
    } else if (tip == "R") {
        rt::MsgBox("Periodicni izvestaj od " + od.ToString() + " do " + to.ToString());
    } else if (tip == "A") {
        rt::MsgBox("Izvestaj artikala.");
    }
    return true;
}

bool TFpTest::Letnje() { return Announce("Setovano letnje vreme."); }
bool TFpTest::Zimsko() { return Announce("Setovano zimsko vreme."); }
bool TFpTest::Fioka() { return Announce("Fioka otvorena."); }
bool TFpTest::Status(const rt::Value&) { return Announce("Prikaz statusnih registara."); }

bool TFpTest::ArtikalTest() {
    Message();
    return true;
}

bool TFpTest::ArtikalBrisi(long long, const std::string&) {
    Message();
    return true;
}

void TFpTest::ArtikleCitaj(FpArticleScreen&) {}

rt::Value TFpTest::ArtikleBrisi() {
    Message();
    // Empties the whole mirror table in one statement; true is returned whatever the statement
    // did.
    relata::PGEXEC(nullptr, "delete from fp_artikli;");
    return true;
}

rt::Value TFpTest::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    // Taken before the progress window opens, because opening it gives that window the focus.
    QPointer<QWidget> focus = FpFocusBefore(owner);
    FpProgress progress(owner);

    // The simulated device takes every article and price: one exchange each. A write the
    // database refuses is reported by the data set, and the rows go on.
    FpArtikliUpkeep::Options o;
    // No stt writes, and a refused row does not stop the run, so every row is tried.
    o.writeStt = false;
    o.stopAtRefusal = false;
    // Programming and repricing share one callback: one exchange, then acceptance, so every mirror
    // row counts as taken by the device.
    auto takes = [this](const FpMirrorRow&) {
        Message();
        return true;
    };
    o.program = takes;
    o.reprice = takes;
    // The article and price bars are advanced inside Run.
    FpArtikliUpkeep(std::move(o)).Run(dokId, progress->PBarArt, progress->PBarCene);

    const FpReceiptLines lines(dokId);
    // Sets the sale bar from 0 to the line count; with no lines the bar is left as it was and the
    // loop does not run.
    TFpProdaja::Stage(progress->PBarProd, long(lines.Lines().size()));
    for (std::size_t i = 0; i < lines.Lines().size(); ++i) {
        // Advanced before each line's exchange, 1-based: with 3 lines the bar shows 1, 2, then 3.
        TFpProdaja::Advance(progress->PBarProd, long(i + 1));
        Message();
    }

    // Closed before the focus is restored, so deleting the window comes before the focus is set
    // and does not follow it.
    progress.Close();
    if (focus) platform::SetAppFocus(focus);
    // The simulated device always reports the receipt as printed.
    return FpReceiptOutcome::Result(pay, true);
}

std::pair<bool, rt::Money> TFpTest::RacunInfo() {
    Message();
    return {false, rt::Money()};
}

bool TFpTest::RacunPlati(rt::Money) {
    Message();
    return true;
}

void TFpTest::Tekst(const std::vector<std::string>& lines) {
    // No lines, no box.
    if (lines.empty()) return;
    std::string text;
    // Every line, the last one too, ends in CR LF.
    for (const std::string& line : lines) text += line + "\r\n";
    // What a device would print: its columns stand under each other only in a fixed pitch.
    platform::PrintoutBox(text);
}

}  // namespace vido
