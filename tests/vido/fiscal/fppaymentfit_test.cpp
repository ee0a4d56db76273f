// The payment fitted to the device's amount, as one table: kept, corrected in the payment
// dialog driven by real keys (a dialog left before any attempt keeps the record), made all
// transfer, or left alone when no dialog is installed.
#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "runtime/money.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fppaymentfit.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/appsys.h"
#include "vido/shell/paymentdialog.h"

namespace {

using rt::Money;
using vido::FpFit;

// Enters amount in the dialog's field and confirms.
std::function<void(QWidget*)> Confirm(vido::TEditNumber* vido::TNaplata::*field,
                                      const std::string& amount, std::string* seenGot) {
    // The returned callback runs on the dialog the script meets: it reads what EdtGot shows when
    // asked to, types the amount into the chosen field, then Tab leaves the field and End goes to
    // whichever widget holds focus after that Tab.
    return [=](QWidget* w) {
        auto* d = qobject_cast<vido::TNaplata*>(w);
        ASSERT_TRUE(d);
        // Read before anything is typed, so it holds what the dialog showed on opening.
        if (seenGot) *seenGot = Money::FromValue(rt::Value(d->EdtGot->GetData())).Text();
        vido::TEditNumber* edit = d->*field;
        edit->setFocus();
        // Selecting everything first makes the typed digits replace the shown amount instead of
        // being added to it.
        edit->selectAll();
        for (char c : amount) platform::SendKey(edit, c, true);
        platform::SendKey(edit, platform::K_TAB);
        platform::SendKey(QApplication::focusWidget(), platform::K_END);
    };
}

// izn, got, kre and rac are in whole currency units and set with two decimals, while after is in
// para: "cash enough" gives Got 120, which reads back as 12000.
struct Case {
    const char* name;
    double izn, got, kre, rac;
    int maxCek;
    bool escapeFirst;                           // leave the first dialog at once
    vido::TEditNumber* vido::TNaplata::*field;  // the field corrected; null: no dialog
    const char* amount;
    FpFit fit;
    std::string after;  // "Got Kre Rac Upl" in para
    std::string lastBox;
};

TEST(FpPaymentFit, KeptCorrectedOrMadeTransfer) {
    // The message recorder catches the boxes shown, TNaplata::Run is installed as the payment
    // dialog, and a shown owner widget parents the dialogs.
    vido::APPSYS();
    vt::MessageRecorder boxes;
    vido::SetPaymentDialog(vido::TNaplata::Run);
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    // Traced: "cash short" has Got 100 against Izn 120, so the dialog opens; it is left once,
    // opened again, and 150 typed into EdtGot gives Got and Upl 15000 and Corrected. "card over
    // the amount" types 310 into EdtKre over the given 410. "transfer of another amount" opens no
    // dialog: Rac 300 becomes the whole 310, with the box naming the correction.
    const Case cases[] = {
        {"cash enough", 100, 120, 0, 0, 500, false, nullptr, "", FpFit::Accepted, "12000 0 0 12000",
         ""},
        {"cash short: dialog, left once", 120, 100, 0, 0, 500, true, &vido::TNaplata::EdtGot, "150",
         FpFit::Corrected, "15000 0 0 15000", ""},
        {"card over the amount, no card change", 310, 0, 410, 0, 0, false, &vido::TNaplata::EdtKre,
         "310", FpFit::Corrected, "0 31000 0 31000", ""},
        {"transfer of another amount", 310, 0, 0, 300, 500, false, nullptr, "", FpFit::Transfer,
         "0 0 31000 31000", "Korektura placanja sa automatskim zatvaranjem."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        // MaxKusurCek is set from each row before the record is built.
        SysApp->SetNoIVar("MaxKusurCek", c.maxCek);
        auto pay = vido::TType::New();
        // Each row builds a fresh record; Cek is always 0.
        for (auto [name, v] : std::vector<std::pair<const char*, double>>{
                 {"Izn", c.izn}, {"Got", c.got}, {"Cek", 0}, {"Kre", c.kre}, {"Rac", c.rac}})
            pay->SetNoIVar(name, rt::Value::Num(v, 2));
        vt::ModalScript script;
        std::string gotShown;
        // The Escape is queued ahead of the Confirm, so it leaves the first dialog and the Confirm
        // acts on the one opened after it.
        if (c.escapeFirst) script.Key(Qt::Key_Escape);
        if (c.field) script.Do(Confirm(c.field, c.amount, c.escapeFirst ? &gotShown : nullptr));
        EXPECT_EQ(vido::FpPaymentFit(&owner, *pay), c.fit);
        EXPECT_TRUE(script.Done());
        // The dialog opened again after the escape still showed the record as it was.
        if (c.escapeFirst) {
            EXPECT_EQ(gotShown, Money::FromValue(rt::Value::Num(c.got, 2)).Text());
        }
        std::string after;
        // Upl is read too though the row never sets it, to show what the fit wrote there.
        for (const char* name : {"Got", "Kre", "Rac", "Upl"})
            after += (after.empty() ? "" : " ") +
                     std::to_string(Money::FromValue(pay->Get(name)).Para());
        EXPECT_EQ(after, c.after);
        // An empty lastBox means no message is checked for that row.
        if (!c.lastBox.empty()) {
            ASSERT_FALSE(boxes.Messages().empty());
            EXPECT_EQ(boxes.Messages().back().text, c.lastBox);
            EXPECT_EQ(boxes.Messages().back().title, "Paznja");
        }
    }
}

// With no payment dialog installed, a short cash payment (Got 100 against Izn 120) returns
// NoDialog and Got still reads 10000 para.
TEST(FpPaymentFit, WithoutADialogTheRecordStays) {
    vido::APPSYS();
    vt::MessageRecorder boxes;
    vido::SetPaymentDialog(nullptr);
    auto pay = vido::TType::New();
    pay->SetNoIVar("Izn", 120);
    pay->SetNoIVar("Got", 100);
    for (const char* name : {"Cek", "Kre", "Rac"}) pay->SetNoIVar(name, 0);
    EXPECT_EQ(vido::FpPaymentFit(nullptr, *pay), FpFit::NoDialog);
    EXPECT_EQ(Money::FromValue(pay->Get("Got")).Para(), 10000);
    // The dialog is installed again so later tests in the same process find it in place.
    vido::SetPaymentDialog(vido::TNaplata::Run);
}

}  // namespace
