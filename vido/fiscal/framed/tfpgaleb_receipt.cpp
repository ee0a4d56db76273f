// Receipt commands (open, sale line, state, subtotal, payments and close), the X, Z and
// periodic reports, and the status checks for paper and the customer display.
#include <string>

#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/fiscal/framed/framedsettings.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/shell/dbizvestaj.h"

namespace vido {

namespace {

// Field n (1-based) of a reply read as whole hundredths; 0 when the reply is shorter.
rt::Money Hundredths(const rt::Array& fields, int n) {
    // The size_t cast is reached only after n >= 1 holds, so a zero or negative n never wraps into
    // a huge index; n 3 on a two-field reply gives zero money.
    return n >= 1 && std::size_t(n) <= fields.size() ? framed::FromHundredths(fields[n - 1])
                                                     : rt::Money();
}

}  // namespace

// Command 48 is sent only after both status loops clear and the device answered each of them;
// OpnDrw runs just before it.
bool TFpGaleb::TrsHdr() {
    {
        rt::EveryBox wait;  // each round's box is the cashier's wait, not a repeat
        // ProvDisplej is true only while the status query answers and byte 0 bit 3 is set, so a
        // silent device also ends this loop and the check below then reports it.
        while (ProvDisplej())
            rt::MsgBox(
                "Displej nije povezan !\r\n\r\nPovezite displej kako bi prodaja bila moguca !",
                "Paznja !");
        // A device that stopped answering cannot be waited for.
        if (!StatusAnswered()) return false;
        // The same pattern for paper: byte 2 bits 0 or 2 keep the cashier waiting until both clear
        // or the device stops answering.
        while (ProvPapir())
            rt::MsgBox("Nema papira !\r\n\r\nZamenite papir kako bi prodaja bila moguca !",
                       "Paznja !");
        if (!StatusAnswered()) return false;
    }
    OpnDrw();
    return Message("48", framed::OpenReceiptData(framed::FpOperator(), framed::FpPassword()));
}

bool TFpGaleb::TrsLine(long long plu, double quantity) {
    bool ok = false;
    // saleLines may give several data strings for one line; each goes as its own 52 command, the
    // first refused one stops the loop, and an empty list leaves ok false.
    for (const std::string& data : profile_.saleLines(plu, quantity))
        if (!(ok = Message("52", data))) break;
    return ok;
}

TFpGaleb::TrsState TFpGaleb::ReadTrs() {
    TrsState state;
    // On a failed exchange answered stays unset and the state records Refused(), so callers can
    // tell a refusal from silence.
    if (!Message("76", "T")) {
        state.refused = Refused();
        return state;
    }
    rt::Array fields = Extract("LNNN");
    state.answered = true;
    // An empty reply reads as a closed receipt.
    state.open = !fields.empty() && fields[0].Bool();
    // Field 2 means nothing: the open flag and the two amounts tell the state.
    state.total = Hundredths(fields, 3);
    state.paid = Hundredths(fields, 4);
    // For example, a total field of 1250 and a paid field of 1000 give 12.50 and 10.00, leaving
    // 2.50 due.
    state.due = state.total - state.paid;
    return state;
}

std::pair<bool, rt::Money> TFpGaleb::TrsInfo() {
    TrsState state = ReadTrs();
    return {state.open, state.due};
}

rt::Money TFpGaleb::TrsSub() {
    // A failed exchange returns zero money, the same value an empty subtotal field gives.
    if (!Message("51", "1")) return rt::Money();
    return Hundredths(Extract("NNNNNNNNNN"), 1);
}

TFpGaleb::TrsPaid TFpGaleb::PayAndClose(rt::Money cash, rt::Money cheque, rt::Money card) {
    TrsPaid paid;
    // Each payment part goes as its own 53 command; a refused part returns before the close, with
    // only the parts accepted so far recorded.
    for (const framed::PaymentCommand& p : Payments(cash, cheque, card)) {
        if (!Message("53", p.data)) return paid;
        (p.kind == 'D' ? paid.card : p.kind == 'C' ? paid.cheque : paid.cash) = p.amount;
    }
    // The close is sent only after every payment part was accepted.
    paid.closed = Message("56");
    paid.all = paid.closed;
    return paid;
}

bool TFpGaleb::TrsEnd(rt::Money cash, rt::Money cheque, rt::Money card) {
    return PayAndClose(cash, cheque, card).all;
}

bool TFpGaleb::InterSec() { return Message("69", profile_.interimData); }

bool TFpGaleb::DayRep() { return DayReport(profile_.daySums); }

// Collects clock, payment sums (110) and Z totals (69 "0A") into one record and stores it only
// when the Z command succeeds.
bool TFpGaleb::DayReport(const framed::DaySumFields& sums) {
    TType report;
    StartDailyReport(report);

    auto [date, time] = GetClk();
    // An empty date means the clock read failed: nothing is stored and no Z report runs.
    if (date.IsEmpty()) return false;
    report.SetNoIVar("Datum", date);
    report.SetNoIVar("Vreme", time);

    if (Message("110")) {
        rt::Array f = Extract("NNNNNN");
        // Each sum comes from the 1-based reply field the given sums name, so models with
        // different layouts share this code.
        report.SetNoIVar("Gotovina", Hundredths(f, sums.cash).ToNumber());
        report.SetNoIVar("Cek", Hundredths(f, sums.cheque).ToNumber());
        report.SetNoIVar("Kartica", Hundredths(f, sums.card).ToNumber());
    } else if (profile_.askWithoutDaySums &&
               ALERTBOX(nullptr, "Paznja",
                        "Iznosi placanja nisu procitani iz FP-a.;Uraditi dnevni izvestaj ipak ?",
                        {"Ne", "Da"}, 12) != 2) {
        // The Z report closes the device's day: zeros stored now would stand for good.
        return false;
    }
    // Reached after a good 110, or without it when the profile does not ask or the cashier chose
    // the second button; then the payment variables are not set here.
    if (!Message("69", "0A")) return false;
    rt::Array z = Extract("NNNNNNNNNNN");
    report.SetNoIVar("Iznos", Hundredths(z, 2).ToNumber());
    // Tax groups T0 to T8 take fields 3 to 11: T0 field 3, T8 field 11, with field 2 the total.
    for (int t = 0; t <= 8; ++t)
        report.SetNoIVar("T" + std::to_string(t), Hundredths(z, t + 3).ToNumber());
    if (!profile_.zNumberFrom64 && !z.empty()) report.SetNoIVar("Broj", z[0].Int());

    // A failed 64 leaves Broj unset, yet the report is still stored.
    if (profile_.zNumberFrom64 && Message("64")) {
        rt::Array n = Extract("NNNNNNNNNND");
        if (!n.empty()) report.SetNoIVar("Broj", n[0].Int());
    }
    DBIZVESTAJ(report.GetData());
    return true;
}

bool TFpGaleb::PerRep(const rt::Date& from, const rt::Date& to) {
    return Message("79", framed::PeriodData(from, to));
}

bool TFpGaleb::GetStatus() { return Message("74", "X"); }

bool TFpGaleb::Status(int byte, int bit) { return framed::StatusBit(cReg, byte, bit); }

bool TFpGaleb::ProvPapir() {
    // GetStatus's result is ignored; StatusAnswered decides, and an unanswered query returns false
    // so the caller's loop ends.
    GetStatus();
    return StatusAnswered() && (Status(2, 0) || Status(2, 2));
}

bool TFpGaleb::ProvDisplej() {
    GetStatus();
    return StatusAnswered() && Status(0, 3);
}

}  // namespace vido
