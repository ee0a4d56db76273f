#pragma once
// "Barkodovi": the barcodes of one article. The cashier adds one (the first of an article
// becomes its active code), deletes one or all, and chooses the active one with Space or
// by choosing its row. Every change is written at once.

#include <memory>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

class QLabel;

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TEditString;
class TIcon;
class TQuery;
class TType;

class TArtBcd : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{443, 301};
    static constexpr QSize kSize{309, 254};

    // parent: the desktop. The font "8.Arial" is always added to pp.
    explicit TArtBcd(QWidget* owner = nullptr, QPoint pos = kPos, QSize size = kSize,
                     PresParams pp = {}, bool visible = false);

    // The article: Naziv and Id (its internal id) are read.
    std::shared_ptr<TType> InpParam;
    QLabel* Lbl = nullptr;
    TEditString* Edt = nullptr;
    TIcon* IcoAdd = nullptr;
    TIcon* IcoDel = nullptr;
    TIcon* IcoDelAll = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;

    TArtBcd* Create();
    void OnFormLoad();
    void BcdAdd();
    void BcdDel();
    void BcdDelAll();
    void SetBarkod();
};

}  // namespace vido
