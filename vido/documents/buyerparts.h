#pragma once
// What the partner screens share: the search icon, the push buttons and the buyer grid over
// partneri. Their dialog look is vido/controls/dialoglook.h.

#include <QPoint>
#include <QSize>
#include <Qt>

#include <memory>
#include <string>

#include "vido/controls/dialoglook.h"

class QPushButton;
class QWidget;

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TIcon;

// A 24 by 24 tool icon of the program's resources at a lower-left position.
TIcon* ToolIcon(QWidget* parent, int resource, QPoint pos, const std::string& tooltip = "");

// A push button that Enter elsewhere never presses.
QPushButton* PushButton(QWidget* parent, const char* caption, const char* font, QPoint pos,
                        QSize size = {84, 24});

// The grid of found buyers: sifra, pib, naziv, vlasnik, adresa, mesto (5, 13, 100, 30, 40
// and 40 characters), scheme "GRAY", font size 10. Not yet created.
TDsBrowse* BuyerGrid(QWidget* parent, QPoint pos, QSize size,
                     const std::shared_ptr<relata::TPgTable>& ds);

// The fiscal coupon field's digits as a number; 0 when blank.
long long CouponNumber(const std::string& text);

}  // namespace vido
