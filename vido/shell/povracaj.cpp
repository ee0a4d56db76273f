/*
 * Checks a split payment before a receipt closes. It reads the five amounts and writes the total
 * and change back. It then tests the mix of payment kinds and the change against the application
 * settings, stopping at the first failing test with its own box.
 */
#include "vido/shell/povracaj.h"

#include "runtime/money.h"
#include "runtime/number.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"

namespace vido {

namespace {

using rt::Money;

constexpr const char* kTitle = "Upozorenje";

struct Parts {
    Money izn, got, cek, kre, rac;
};

Money Member(const TType& pay, const char* name) { return Money::FromValue(pay.Get(name)); }

// The mixes of cash, cheque, card and transfer a receipt may be paid with. A payment
// without cash may exceed the amount due by at most maxCek; a transfer pays exactly.
bool AllowedMix(const Parts& p, Money maxCek) {
    const Money zero;
    // A negative part rules out every mix.
    if (p.got < zero || p.cek < zero || p.kre < zero || p.rac < zero) return false;
    const bool noCek = p.cek == zero, noKre = p.kre == zero, noRac = p.rac == zero,
               noGot = p.got == zero;
    // Mixes with cash need the non-cash parts below the amount due. Due 100 with cash 50 and card
    // 100 is refused: the card alone pays it, and card-only allows no cash.
    return (p.got >= p.izn && noCek && noRac && noKre) ||                       // cash
           (noGot && p.cek - p.izn <= maxCek && noRac && noKre) ||              // cheque
           (noGot && noCek && p.rac == p.izn && noKre) ||                       // transfer
           (noGot && noCek && noRac && p.kre - p.izn <= maxCek) ||              // card
           (p.got + p.cek >= p.izn && p.cek < p.izn && noRac && noKre) ||       // cash, cheque
           (p.got + p.kre >= p.izn && noCek && noRac && p.kre < p.izn) ||       // cash, card
           (noGot && p.cek + p.kre - p.izn <= maxCek && noRac) ||               // cheque, card
           (p.got + p.cek + p.kre >= p.izn && p.cek + p.kre < p.izn && noRac);  // all three
}

}  // namespace

bool POVRACAJ(TType& pay) {
    const Parts p{Member(pay, "Izn"), Member(pay, "Got"), Member(pay, "Cek"), Member(pay, "Kre"),
                  Member(pay, "Rac")};
    // Upl and Pov are written before any test, so a refused payment still carries them back.
    const Money upl = p.got + p.cek + p.rac + p.kre;
    const Money pov = upl - p.izn;
    pay.SetNoIVar("Upl", upl.ToNumber());
    pay.SetNoIVar("Pov", pov.ToNumber());

    const rt::Value maxKusur = SysApp->Get("MaxKusur");
    if (!AllowedMix(p, Money::FromValue(SysApp->Get("MaxKusurCek")))) {
        rt::MsgBox("Nekorektno zadata placanja !", kTitle);
        return false;
    }
    if (pov > Money::FromValue(maxKusur)) {
        rt::MsgBox("Povracaj novca preveliki !\r\nPovracaj novca mora biti < od " +
                       rt::NTRIM(maxKusur.Num()) + " dinara.",
                   kTitle);
        return false;
    }
    // Mixes without cash limit only the overpayment, so a cheque of 50 on 100 due passes
    // AllowedMix and is refused here, with change -50.
    if (pov < Money()) {
        rt::MsgBox("Nedovoljno novca !\r\nSuma placanja mora biti >= od " +
                       rt::NTRIM(pay.Get("Izn").Num()) + " dinara.",
                   kTitle);
        return false;
    }
    return true;
}

}  // namespace vido
