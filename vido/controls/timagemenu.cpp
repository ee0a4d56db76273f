/*
 * Implements the owner-drawn menu. AddItem stores each item with its optional masked bitmap and
 * adds a matching QAction, keeping items_, ItemImages and actions_ aligned so that item n is
 * element n-1 of each. When Qt lays out the menu it asks ImageMenuStyle for item sizes, and
 * initStyleOption records which action is being laid out so that the style can answer with
 * MeasureItem, which also widens ItemWidth. paintEvent replaces Qt's drawing by calling DrawItem
 * for every item with its rectangle from ItemRect, and the first item also fills the background
 * and side bar. Create must run after the settings and before measuring, since it sets the font
 * sizes and bar width.
 */
#include "vido/controls/timagemenu.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"
#include "runtime/text.h"
#include "vido/controls/talert.h"

namespace vido {

// Gives Qt's menu layout the sizes MeasureItem answers and takes away the style's frame and
// margins, so the item rectangles are exactly the measured ones stacked from the top.
class ImageMenuStyle : public QProxyStyle {
public:
    explicit ImageMenuStyle(TImageMenu* menu) : menu_(menu) {}

    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override {
        // Only metrics asked for this menu are changed; other widgets using the style get the base
        // answers.
        if (w == menu_) {
            switch (m) {
                case PM_MenuPanelWidth:
                case PM_MenuHMargin:
                case PM_MenuVMargin:
                case PM_MenuTearoffHeight: return 0;
                default: break;
            }
        }
        return QProxyStyle::pixelMetric(m, opt, w);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& sz,
                           const QWidget* w) const override {
        if (w == menu_) {
            if (type == CT_Menu) return sz;  // no extra margin
            // measuring_ holds the action whose style option initStyleOption filled last; an
            // action not in the list gives 0 and falls through to the base size.
            if (type == CT_MenuItem && menu_->measuring_) {
                const int n = menu_->IndexOf(menu_->measuring_);
                if (n > 0) return menu_->MeasureItem(n);
            }
        }
        return QProxyStyle::sizeFromContents(type, opt, sz, w);
    }

private:
    TImageMenu* menu_;
};

namespace {

// Strips mnemonic marks and tabs so that measuring covers only visible characters: "~Open\tCtrl+O"
// becomes "OpenCtrl+O".
std::string WithoutMarks(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '~' || c == '\t'; }),
            s.end());
    return s;
}

// A rectangle {x1, y1, x2, y2} (inclusive corners, y upwards) on a device of height h, as
// Qt's top-left rectangle.
QRect QtRect(int x1, int y1, int x2, int y2, int h) {
    // On a device 100 high, {10, 0, 50, 19} becomes the Qt rectangle from (10, 80) to (50, 99).
    return QRect(QPoint(x1, h - 1 - y2), QPoint(x2, h - 1 - y1));
}

// The platform's box: outline (when given) and fill (when given), corner radii rh, rv.
void Box(QPainter& p, int h, int x1, int y1, int x2, int y2, std::optional<long> fill,
         std::optional<long> line, int rh = 0, int rv = 0) {
    const QRect r = QtRect(x1, y1, x2, y2, h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(fill ? QBrush(platform::ColorOf(*fill)) : QBrush(Qt::NoBrush));
    QRect shape = r;
    if (line) {
        p.setPen(QPen(platform::ColorOf(*line, true), 1));
        shape = r.adjusted(0, 0, -1, -1);  // a 1-pixel pen covers right and bottom edges too
    } else {
        p.setPen(Qt::NoPen);
    }
    // Radii are absolute pixels, so the rounded highlight keeps the same corners whatever the item
    // size.
    if (rh > 0 || rv > 0) p.drawRoundedRect(shape, rh, rv, Qt::AbsoluteSize);
    else p.drawRect(shape);
    p.restore();
}

}  // namespace

TImageMenu::TImageMenu(QWidget* parent)
    : QMenu(parent),
      BgColor(platform::GraMakeRGBColor(94, 94, 94)),
      FgColor(platform::GraMakeRGBColor(255, 255, 255)),
      FsColor(platform::GraMakeRGBColor(255, 255, 255)),
      SBbfColor(platform::GraMakeRGBColor(200, 0, 0)),
      SBblColor(platform::GraMakeRGBColor(255, 255, 255)),
      SBftColor(platform::GraMakeRGBColor(255, 255, 255)),
      BarBgColor(platform::GraMakeRGBColor(200, 0, 0)),
      BarFgColor(platform::GraMakeRGBColor(255, 255, 255)) {
    // The style is parented to the menu so that it is deleted with it, because setStyle does not
    // take ownership.
    style_ = new ImageMenuStyle(this);
    style_->setParent(this);
    setStyle(style_);
    setContentsMargins(0, 0, 0, 0);
    setFont(DesktopFont());
}

TImageMenu::~TImageMenu() = default;

QFont TImageMenu::DesktopFont() { return QApplication::font(); }

TImageMenu* TImageMenu::Create() {
    const QFontMetrics fm(DesktopFont());
    FontWidth = fm.averageCharWidth();
    FontHeight = fm.height();
    if (!BarText.empty()) {
        BarFont = platform::FontOf("12.Tahoma Bold CE");
        // The bar is as wide as its font's line height, since the caption runs upwards inside it.
        BarWidth = platform::TextHeight(*BarFont);
        // The menu starts wide enough for the bar, the caption measured in the desktop font, eight
        // average characters and three gaps.
        ItemWidth = BarWidth + platform::TextWidth(DesktopFont(), QString::fromStdString(BarText)) +
                    8 * FontWidth + 3 * ItemSpace;
    }
    return this;
}

int TImageMenu::AddItem(const ImageMenuItem& item, std::optional<int> bitmapId) {
    QPixmap image;
    if (bitmapId) {
        QPixmap bmp = platform::ResBitmap(*bitmapId);
        if (bmp.width() > 0) {
            // Transparent where the bitmap has its default background: its lower-left pixel.
            const QColor bg = bmp.toImage().pixelColor(0, bmp.height() - 1);
            bmp.setMask(bmp.createMaskFromColor(bg, Qt::MaskInColor));
            image = bmp;
        }
    }
    // Image, item and action are pushed together to keep the three vectors aligned; a missing or
    // empty bitmap still takes a null slot.
    ItemImages.push_back(image);
    items_.push_back(item);
    const int n = int(items_.size());

    QAction* a = nullptr;
    const auto text = ItemText(item);
    if (item.style & kSeparator) {
        a = addSeparator();
    } else if (item.submenu) {
        a = addMenu(item.submenu);
    } else {
        std::string command = text.value_or("");
        // The action shows only the caption before the tab; DrawItem draws the shortcut after it.
        if (auto tab = command.find('\t'); tab != std::string::npos) command.resize(tab);
        a = addAction(TAlert::QtCaption(command));
    }
    // Submenu entries get no slot, because their action opens the submenu.
    if (item.action && !item.submenu)
        connect(a, &QAction::triggered, this, [this, n] {
            if (n <= int(items_.size()) && items_[std::size_t(n - 1)].action)
                items_[std::size_t(n - 1)].action();
        });
    actions_.push_back(a);
    return n;
}

std::optional<std::string> TImageMenu::ItemText(const ImageMenuItem& item) const {
    if (item.caption) return item.caption;
    if (item.submenu) return item.submenu->title().toStdString();
    return std::nullopt;
}

int TImageMenu::IndexOf(const QAction* a) const {
    auto it = std::find(actions_.begin(), actions_.end(), a);
    // Numbers are 1-based; 0 means the action is not one of this menu's items.
    return it == actions_.end() ? 0 : int(it - actions_.begin()) + 1;
}

QSize TImageMenu::MeasureItem(int n) {
    if (n < 1 || n > int(items_.size())) return QSize(0, 0);
    const ImageMenuItem& item = items_[std::size_t(n - 1)];
    // A separator is as wide as the widest item measured so far and ItemSpace high.
    if (item.style & kSeparator) return QSize(ItemWidth, ItemSpace);
    const auto text = ItemText(item);
    QSize size;
    if (!text) {
        // An item without text is measured as if its text were ItemWidth wide; with text, BarWidth
        // 16, text 60, FontWidth 7 and ItemSpace 5 give 16 + 60 + 56 + 20 = 152 wide, and
        // FontHeight 16 gives 26 high.
        size =
            QSize(BarWidth + ItemWidth + 4 * ItemSpace + 8 * FontWidth, FontHeight + 2 * ItemSpace);
    } else {
        const int tw =
            platform::TextWidth(DesktopFont(), QString::fromStdString(WithoutMarks(*text)));
        size = QSize(BarWidth + tw + 8 * FontWidth + 4 * ItemSpace, FontHeight + 2 * ItemSpace);
    }
    // ItemWidth only grows, so after layout it holds the widest item, and separators measured
    // later take that width.
    ItemWidth = std::max(ItemWidth, size.width());
    return size;
}

void TImageMenu::DrawItem(QPainter& ps, DrawInfo& info) {
    if (info.item < 1 || info.item > int(items_.size())) return;
    // The device's size rather than the menu's is used for the y flip, so drawing into an image
    // works the same as on screen.
    const int pageW = ps.device()->width();
    const int pageH = ps.device()->height();
    const auto [x1, y1, x2, y2] = info.rect;
    const ImageMenuItem& item = items_[std::size_t(info.item - 1)];
    const QPixmap& image = ItemImages[std::size_t(info.item - 1)];
    const bool hasImage = !image.isNull();

    // hx marks the highlight box, from one gap after the bar to one gap before the right edge; tx
    // marks the text area, after the bar, three gaps and ImageBox.
    int hx1 = x1 + BarWidth + ItemSpace;
    const int hy1 = y1, hx2 = x2 - ItemSpace, hy2 = y2 - 1;
    const int tx1 = x1 + BarWidth + 3 * ItemSpace + ImageBox, ty1 = y1, tx2 = x2 - ItemSpace,
              ty2 = y2 - 1;

    ps.save();
    ps.setRenderHint(QPainter::Antialiasing, false);
    ps.setRenderHint(QPainter::TextAntialiasing, true);

    // The whole background and side bar are painted once, on item 1, and kDrawSelect is then
    // forced so that every highlight box is redrawn over the fresh fill.
    if ((info.action & kDrawEntire) && info.item == 1) {
        ps.fillRect(QRect(0, 0, pageW, pageH), platform::ColorOf(BgColor));
        ps.fillRect(QRect(0, 0, BarWidth, pageH), platform::ColorOf(BarBgColor));
        if (!BarText.empty() && BarFont) {
            // Written upwards: the text cell's top-left corner at (0, ItemSpace), turned a
            // quarter turn counter-clockwise, so the glyphs lie inside the bar.
            ps.save();
            ps.setFont(*BarFont);
            ps.setPen(platform::ColorOf(BarFgColor, true));
            ps.translate(0, pageH - ItemSpace);
            ps.rotate(-90);
            ps.drawText(QPoint(0, QFontMetrics(*BarFont).ascent()),
                        QString::fromStdString(BarText));
            ps.restore();
        }
        info.action |= kDrawSelect;
    }

    if (hasImage) {
        const int ix = x1 + BarWidth + 2 * ItemSpace;
        // The image is centred in the item: from y 0 to 26, a 16-high image gets iy = (25 - 16) /
        // 2 = 4, and the next line flips that to Qt's top row.
        const int iy = y1 + ((y2 - 1) - y1 - image.height()) / 2;
        ps.drawPixmap(ix, pageH - iy - image.height(), image);
    }

    if (info.action & kDrawSelect) {
        // fx2 is the right edge of the image cell; with an image the cell gets its own outline and
        // the rounded box starts after it.
        const int fx2 = hx1 + ImageBox + 2 * ItemSpace;
        if (info.state & kStateSelected) {
            if (hasImage) {
                Box(ps, pageH, hx1, hy1, fx2, hy2, std::nullopt, SBblColor);
                hx1 = fx2;
            }
            Box(ps, pageH, hx1, hy1, hx2, hy2, SBbfColor, SBblColor, 12, 8);
        } else {
            if (hasImage) {
                // Unselected boxes are drawn in the background colour, which erases a previous
                // highlight.
                Box(ps, pageH, hx1, hy1, fx2, hy2, std::nullopt, BgColor);
                hx1 = fx2;
            }
            Box(ps, pageH, hx1, hy1, hx2, hy2, BgColor, std::nullopt, 12, 8);
        }
    }

    const auto text = ItemText(item);
    if (text && !(item.style & kSeparator)) {
        // Selected colours apply only when highlighting was drawn, so any other redraw keeps the
        // normal text colour.
        const bool selected = (info.action & kDrawSelect) && (info.state & kStateSelected);
        ps.setFont(DesktopFont());
        ps.setPen(platform::ColorOf(selected ? SBftColor : FgColor, true));
        std::string command = *text;
        // Text boxes are given in Qt's top-left terms: the item's top row and its full height.
        const int top = pageH - 1 - ty2;
        const int height = ty2 - ty1 + 1;
        if (auto tab = command.find('\t'); tab != std::string::npos) {
            const std::string shortcut = command.substr(tab + 1);
            command.resize(tab);
            // The shortcut is right-aligned one gap in from the text area's right edge, and the
            // caption before it is cut at the tab.
            ps.drawText(QRect(tx1, top, (tx2 - ItemSpace) - tx1, height),
                        Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                        QString::fromStdString(shortcut));
        }
        ps.drawText(QRect(tx1 + ItemSpace, top, tx2 - (tx1 + ItemSpace), height),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                    TAlert::QtCaption(command));
    } else {
        // A separator, or an item without text, gets a line across the middle of the item.
        const int m = ty1 + (ty2 - ty1) / 2;
        ps.setPen(QPen(platform::ColorOf(FsColor, true), 1));
        ps.drawLine(hx1 + ItemSpace, pageH - 1 - m, hx2 - 2 * ItemSpace, pageH - 1 - m);
    }
    ps.restore();
}

std::array<int, 4> TImageMenu::ItemRect(int n) const {
    if (n < 1 || n > int(actions_.size())) return {0, 0, 0, 0};
    const QRect r = actionGeometry(actions_[std::size_t(n - 1)]);
    const int h = height();
    // Converts Qt's geometry to y-up, with x2 as the menu's full width: on a menu 200 high, an
    // item with top 30 and height 26 gives y1 = 144 and y2 = 170.
    return {r.left(), h - (r.top() + r.height()), width(), h - r.top()};
}

void TImageMenu::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Every item is redrawn on each paint, clipped to the damaged region.
    p.setClipRegion(e->region());
    const QAction* active = activeAction();
    for (int n = 1; n <= int(actions_.size()); ++n) {
        DrawInfo info;
        info.item = n;
        info.action = kDrawEntire | kDrawSelect;
        info.state = actions_[std::size_t(n - 1)] == active ? kStateSelected : 0;
        info.rect = ItemRect(n);
        DrawItem(p, info);
    }
}

void TImageMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Remembers the action for ImageMenuStyle::sizeFromContents; the member is mutable because
    // this override is const.
    measuring_ = action;
}

int TImageMenu::PopUp(QWidget* control, QPoint pos) {
    QPoint global;
    if (control) {
        // pos is y-up inside the control, so it is flipped against the control's height before
        // being mapped to the screen.
        global = control->mapToGlobal(platform::ToQtPoint(pos, control->height()));
    } else {
        global = platform::ToQtPoint(pos, platform::DesktopSize().height());
    }
    QAction* chosen = exec(global);
    // exec blocks until the menu closes; no choice, or an action outside actions_, gives 0.
    return chosen ? IndexOf(chosen) : 0;
}

void TImageMenu::Destroy() {
    BarFont.reset();
    ItemImages.clear();
    items_.clear();
    actions_.clear();
    // Images, items and actions are dropped together so the vectors stay aligned, and clear()
    // removes the menu's actions.
    clear();
}

}  // namespace vido
