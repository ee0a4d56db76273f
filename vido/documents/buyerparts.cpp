/*
 * Builds the partner screens' shared widgets, each handed to its Qt parent and returned for the
 * caller to wire up. CouponNumber is the one helper here that builds no widget.
 */
#include "vido/documents/buyerparts.h"

#include <QPushButton>

#include "platform/gui/app.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "relata/tpgtable.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/ticon.h"

namespace vido {

TIcon* ToolIcon(QWidget* parent, int resource, QPoint pos, const std::string& tooltip) {
    auto* icon = new TIcon(parent, pos, {24, 24});
    icon->Caption = resource;
    icon->Create();
    // An empty tooltip leaves the icon without one.
    if (!tooltip.empty()) platform::SetToolTipText(icon, tooltip);
    return icon;
}

QPushButton* PushButton(QWidget* parent, const char* caption, const char* font, QPoint pos,
                        QSize size) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    platform::SetCompoundFont(b, font);
    b->setAutoDefault(false);
    // StrongFocus lets both Tab and a click reach the button.
    b->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(b, pos, size);
    return b;
}

TDsBrowse* BuyerGrid(QWidget* parent, QPoint pos, QSize size,
                     const std::shared_ptr<relata::TPgTable>& ds) {
    auto* brw = new TDsBrowse(parent, parent, pos, size);
    brw->DataSet = ds;
    brw->ColorSchema = "GRAY";
    brw->FntSize = 10;
    brw->ColNames = rt::Value::List({"sifra", "pib", "naziv", "vlasnik", "adresa", "mesto"});
    brw->ColPictures = rt::Value::List({5, 13, 100, 30, 40, 40});
    // StrongFocus lets the grid take focus by Tab as well as by a click.
    brw->setFocusPolicy(Qt::StrongFocus);
    return brw;
}

long long CouponNumber(const std::string& text) {
    long long n = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

}  // namespace vido
