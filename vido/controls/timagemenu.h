#pragma once
// Popup menu that draws every item itself: a dark item area, a red side bar with an upward
// caption, an optional bitmap per item, a rounded highlight box and right-aligned shortcut
// texts after a tab.
//
// MeasureItem and DrawItem work in the program's coordinates (origin at the lower left of
// the painter's device, y upwards; a rectangle is {x1, y1, x2, y2} = left, bottom, right,
// top) and draw through any QPainter, so they can be rendered to an image as well as to the
// menu on screen. The menu's own paint calls them for each item.

#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace vido {

// One item as the platform's menu takes it: {caption, action, style, attribute}.
struct ImageMenuItem {
    std::optional<std::string> caption;  // text; "~" before a mnemonic, one tab before the shortcut
    QPointer<QMenu> submenu;             // caption given as a submenu: its title is shown
    std::function<void()> action;
    int style = 0;            // bit value 4: separator
    long attribute = 131072;  // owner-drawn
};

class TImageMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kSeparator = 4;
    static constexpr long kOwnerDraw = 131072;
    // DrawItem information: action flags and state flags.
    static constexpr int kDrawEntire = 1;
    static constexpr int kDrawSelect = 2;
    static constexpr int kStateSelected = 1;

    struct DrawInfo {
        int item = 0;               // 1-based
        int action = 0;             // kDrawEntire | kDrawSelect
        int state = 0;              // kStateSelected
        std::array<int, 4> rect{};  // {x1, y1, x2, y2}, y upwards
    };

    explicit TImageMenu(QWidget* parent = nullptr);
    ~TImageMenu() override;

    // Settings, before Create.
    std::string BarText;
    int ItemSpace = 5;
    int ImageBox = 1;
    long BgColor;
    long FgColor;
    long FsColor;
    long SBbfColor;
    long SBblColor;
    long SBftColor;
    long BarBgColor;
    long BarFgColor;
    // Maintained by the menu.
    std::vector<QPixmap> ItemImages;  // null pixmap: no image
    int ItemWidth = 0;
    int FontWidth = 0;
    int FontHeight = 0;
    std::optional<QFont> BarFont;
    int BarWidth = 0;

    TImageMenu* Create();
    // Appends an item; bitmapId is a bitmap resource number (platform::ResBitmap).
    // Returns the item's number.
    int AddItem(const ImageMenuItem& item, std::optional<int> bitmapId = std::nullopt);
    int ItemCount() const { return int(items_.size()); }
    const ImageMenuItem& GetItem(int n) const { return items_.at(std::size_t(n - 1)); }

    // The item's {width, height}; may raise ItemWidth.
    QSize MeasureItem(int n);
    // Draws item info.item on the painter's device; sets kDrawSelect in info.action when it
    // repainted the whole menu.
    void DrawItem(QPainter& ps, DrawInfo& info);

    // Shows the menu at a position relative to a control (y upwards in the control; no
    // control: the desktop) and waits until it closes. Returns the chosen item's number, 0
    // when none.
    int PopUp(QWidget* control, QPoint pos);
    // The rectangle of item n on the shown menu, {x1, y1, x2, y2} y upwards.
    std::array<int, 4> ItemRect(int n) const;
    // The desktop's current font, in which texts are measured and drawn.
    static QFont DesktopFont();

    void Destroy();

protected:
    void paintEvent(QPaintEvent* e) override;
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    friend class ImageMenuStyle;
    // The item text as measured and drawn: a string caption, a submenu's title, or none.
    std::optional<std::string> ItemText(const ImageMenuItem& item) const;
    int IndexOf(const QAction* a) const;

    std::vector<ImageMenuItem> items_;
    std::vector<QAction*> actions_;
    mutable const QAction* measuring_ = nullptr;
    class ImageMenuStyle* style_ = nullptr;
};

}  // namespace vido
