#pragma once
// The storing steps every closing branch of the sale window shares: the document row of a
// branch, the steps after a stored document, and what the device's answer says.

#include <string>

#include "runtime/money.h"
#include "runtime/value.h"

namespace vido {

class TMain;

// The open receipt's lines get today's date when their document is stored.
inline constexpr const char* kLineDateSql =
    "update vido_stav set datum=now()::date\r\n"
    "where kid=$KLIJENT and dokid=($OBJEKAT||$VD||$BROJ) and datum<>now()::date;\r\n"
    "\r\n";

inline constexpr const char* kStoreFailed =
    "Racun je fiskalizovan, ali nije upisan u bazu.\r\nPonovite zatvaranje racuna: bice upisan bez "
    "ponovne stampe.";
inline constexpr const char* kNotCompleted =
    "Fiskalni racun nije zavrsen.\r\nProdaja ostaje na ekranu: pritisnite End ponovo.";

// The logged-in cashier's first name and surname, each trimmed, joined by one blank.
std::string CashierName();
// An amount as the cashier reads it ("1,234.50 Din").
std::string AmountText(rt::Money m);

// A document kind: its letter and the two lines of its insert.
struct Branch {
    char tip;
    const char* insert;
    const char* values;
};

// A sale fiscalised in cash, by cheque or by card.
inline constexpr Branch kSaleBranch{
    'S',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "partner,lnk_dokid,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$PARTNER,$"
    "LNKDOKID,"
    "$FP,$PERS);\r\n"};
// A wire-transfer sale is printed on the device, so its row says so (stt_fp true).
inline constexpr Branch kWireBranch{
    'V',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "isecak,partner,lnk_dokid,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,"
    "$LNKDOKID,$FP,$PERS);\r\n"};
// A collection of credit sales.
inline constexpr Branch kCollectionBranch{
    'N',
    "insert into vido_dok (kid,objekat,vd,broj,magacin,tip,kasir,iznos,pl_got,pl_cek,pl_kre,pl_ost,"
    "isecak,partner,stt_fp,stt_pers)\r\n",
    "values "
    "($KLIJENT,$OBJEKAT,$VD,$BROJ,$MAGACIN,$TIP,$KASIR,$IZNOS,$GOT,$CEK,$KRE,$OST,$ISECAK,$PARTNER,"
    "$FP,$PERS);\r\n"};

// The values of one stored document, as the branch table gives them.
struct DocValues {
    rt::Money iznos, got, cek, kre, ost;
    long long isecak = 0;
    std::string partner, lnkDokId;
    bool fp = false;
};

// Runs before + prefix + the branch's insert + after as one statement text: all of it
// succeeds or none does. prefix is a template filled with the document's values; before and
// after are statements filled already, which are never read as templates again.
bool StoreDocument(const std::string& dokId, const Branch& b, const DocValues& v,
                   const std::string& prefix, const std::string& after,
                   const std::string& before = {});
// Steps after a stored document: the next number, an empty receipt, the label and, when
// display is set, the cashier on the customer display.
void NextDocument(TMain& w, bool display);
// A collection's steps after its document is stored: the slip when no fiscal receipt was
// printed, the invoice when asked, then the next receipt.
void AfterCollection(TMain& w, const std::string& dokId, bool fp, bool stampa,
                     const std::string& rptTip);
// True when the pairs Racun returned say the device completed the receipt.
bool Completed(const rt::Value& pairs);

}  // namespace vido
