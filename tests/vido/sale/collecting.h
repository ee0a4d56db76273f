#pragma once
// Collecting credit sales as the cashier does it, for any fixture on the program's database:
// credit documents ("E") whose lines wait for collection, and the collection dialog driven by
// the keyboard and the mouse.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/documents/tnaplataveresije.h"

namespace vt {

struct CreditLine {
    const char* sifra;  // the article's internal code
    double kol;
    const char* cena;
    const char* iznos;
    bool unpaid = true;  // stt_ver
};

// One credit document of register `objekat` and firm `kid` in year `y` (buyer `partner`),
// inserted statement by statement through scalar; the oids of its lines in line order.
inline std::vector<std::string> InsertCredit(
    const std::function<std::string(const std::string&)>& scalar, const std::string& y,
    const std::string& broj, const std::string& partner, const std::vector<CreditLine>& lines,
    const std::string& kid, const std::string& objekat) {
    const std::string schema = "posl" + y;
    scalar("insert into " + schema +
           ".vido_dok (kid, objekat, vd, broj, tip, partner, iznos, pl_ost, stt_fp) values ('" +
           kid + "', '" + objekat + "', '255', '" + broj + "', 'E', '" + partner +
           "', 0, 0, false)");
    std::vector<std::string> oids;
    for (const CreditLine& l : lines)
        oids.push_back(scalar("insert into " + schema +
                              ".vido_stav (kid, dokid, sifra, tarifa, stopa, kol, cena, iznos, "
                              "stt_ver) values ('" +
                              kid + "', '" + objekat + "255" + broj + "', '" + l.sifra +
                              "', 1, 20, " + std::to_string(l.kol) + ", " + l.cena + ", " +
                              l.iznos + ", " + (l.unpaid ? "true" : "false") + ") returning oid"));
    return oids;
}

// Statements that make the server refuse, while vt_refused names the table, every insert into
// the fiscal notes (vido_fiskal) and every delete from the lines table given (a year's
// vido_stav), with the words "Server odbija <table>.". Filled: both tables named.
inline std::string RefusingSql(const std::string& lines) {
    return "create table public.vt_refused (what text primary key);"
           "create function public.vt_refuse() returns trigger language plpgsql as $$ begin "
           "if exists (select 1 from public.vt_refused where what = tg_table_name) then "
           "raise exception 'Server odbija %.', tg_table_name; end if; "
           "if tg_op = 'DELETE' then return old; end if; return new; end $$;"
           "create trigger vt_refuse before insert on public.vido_fiskal for each row execute "
           "function public.vt_refuse();"
           "create trigger vt_refuse before delete on " +
           lines +
           " for each row execute function public.vt_refuse();"
           "insert into public.vt_refused values ('vido_fiskal'), ('vido_stav');";
}

// The keys that close the sale on screen as a sale: End, F5 to F8, Ctrl+E.
struct ClosingKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};
inline const std::vector<ClosingKey>& ClosingKeys() {
    static const std::vector<ClosingKey> keys = {
        {"End", Qt::Key_End, Qt::NoModifier}, {"F5", Qt::Key_F5, Qt::NoModifier},
        {"F6", Qt::Key_F6, Qt::NoModifier},   {"F7", Qt::Key_F7, Qt::NoModifier},
        {"F8", Qt::Key_F8, Qt::NoModifier},   {"Ctrl+E", Qt::Key_E, Qt::ControlModifier}};
    return keys;
}

// What the cashier does in the collection dialog.
struct CollectionChoice {
    QString buyer = "SUPER";
    bool fiscal = true;
    bool stampa = false;
    const char* cash = "400";
    QString virmanCoupon;  // not empty: "Virman" with this coupon
    int yearsDown = 0;     // presses of Down in the year list before the buyer is chosen
    // Runs once the lines are marked and the payment typed, just before Naplati is clicked.
    std::function<void(vido::TNaplataVeresije*)> beforePay;
};

// The collection dialog's keys and clicks.
struct CollectionKeys {
    // Searches as the cashier does and chooses the first buyer found with Enter.
    static void ChooseBuyer(vido::TNaplataVeresije* d, const QString& search) {
        d->EdtTrazi->setFocus();
        d->EdtTrazi->selectAll();
        if (!search.isEmpty()) TypeText(d->EdtTrazi, search);
        QTest::keyClick(d->EdtTrazi, Qt::Key_Return);
        d->BrwKupci->setFocus();
        QTest::keyClick(d->BrwKupci, Qt::Key_Return);
    }
    static void ListKey(vido::TNaplataVeresije* d, Qt::Key key,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
        d->BrwLista->setFocus();
        QTest::keyClick(d->BrwLista, key, mods);
    }
    // The year and the buyer chosen, every listed line marked (Ctrl+A), the payment typed
    // and Naplata clicked.
    static void Collect(vido::TNaplataVeresije* d, const CollectionChoice& c) {
        d->LstGod->setFocus();
        for (int i = 0; i < c.yearsDown; ++i) QTest::keyClick(d->LstGod, Qt::Key_Down);
        ChooseBuyer(d, c.buyer);
        ListKey(d, Qt::Key_A, Qt::ControlModifier);
        if (!c.fiscal) QTest::mouseClick(d->ChkFp, Qt::LeftButton);
        if (c.stampa) QTest::mouseClick(d->ChkStampa, Qt::LeftButton);
        d->EdtGot->setFocus();
        d->EdtGot->selectAll();
        for (const char* ch = c.cash; *ch; ++ch) platform::SendKey(d->EdtGot, *ch, true);
        if (!c.virmanCoupon.isEmpty()) {
            QTest::mouseClick(d->RbVirman, Qt::LeftButton);
            TypeText(d->EdtIsecak, c.virmanCoupon);
        }
        if (c.beforePay) c.beforePay(d);
        QTest::mouseClick(d->BtnNaplata, Qt::LeftButton);
    }
};

}  // namespace vt
