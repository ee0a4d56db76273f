#pragma once
// The device-articles screen over a real driver, worked as the operator works it: a row of
// its list chosen and deleted with "Obriši" and the answer "Da".

#include <QPushButton>
#include <QTest>

#include <string>

#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "vido/data/thash.h"
#include "vido/fiscal/tfpartikli.h"

namespace vt {

// The list's row of that article number; 0 when it has none.
inline long ScreenRow(vido::TFpArtikli& dlg, long long plu) {
    vido::THash& hs = dlg.Hs();
    for (long r = 1; r <= hs.RowCount(); ++r)
        if (hs.Cell(r, 1).Int() == plu) return r;
    return 0;
}

// Deletes the row of plu through the screen, the row added first when the list has none
// (a number the device did not list). True when the row is gone afterwards.
inline bool DeleteOnScreen(vido::TFpArtikli& dlg, long long plu) {
    vido::THash& hs = dlg.Hs();
    if (ScreenRow(dlg, plu) == 0)
        hs.Append(rt::Value::List({"SIFRA", "NAZIV", "TARIFA", "CENA"}),
                  rt::Value::List({rt::Value(plu), rt::PadR("Van opsega", 30), rt::Value::Num(1, 0),
                                   rt::Value::Num(1, 2)}));
    hs.GoTo(ScreenRow(dlg, plu));
    ModalScript script;
    script.Press("Da");
    QTest::mouseClick(dlg.BtnBrisi, Qt::LeftButton);
    return ScreenRow(dlg, plu) == 0;
}

}  // namespace vt
