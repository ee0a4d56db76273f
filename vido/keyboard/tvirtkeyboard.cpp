/*
 * Builds the on-screen keyboard from VirtKeyTable and runs its clicks and drags. The constructor
 * makes the drawing area `area_`, and Create then parents one TVirtButton per table row to it. A
 * Post key's click calls Send, which posts the row's code to `bObj`. A Toggle key gets a lamp
 * label and flips a boolean dynamic property on each click, and an Idle key is only a button.
 * Mouse events on the bare area go through eventFilter to OnLbDown, OnMotion and OnLbUp, which
 * share RefPos to drag the window.
 */
#include "vido/keyboard/tvirtkeyboard.h"

#include <QLabel>
#include <QMouseEvent>

#include <string>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "vido/keyboard/tvirtbutton.h"
#include "vido/keyboard/virtkeys.h"

namespace vido {

namespace {

// The dynamic property that holds a Toggle key's on/off state: MakeLamp sets it false and Toggle
// flips it.
constexpr const char* kCargo = "cargo";
constexpr QPoint kLampPos{4, 4};
constexpr QSize kLampSize{16, 16};

using LampMember = QLabel* TVirtKeyBoard::*;

// The lamp members of the modifier keys.
LampMember LampOf(std::string_view member) {
    // The table's Toggle rows are exactly these four member names, so each of them finds its lamp
    // member; every other name gives nullptr.
    if (member == "KeyCaps") return &TVirtKeyBoard::IcoCaps;
    if (member == "KeyLSh") return &TVirtKeyBoard::IcoLSh;
    if (member == "KeyLCtrl") return &TVirtKeyBoard::IcoLCtrl;
    if (member == "KeyLAlt") return &TVirtKeyBoard::IcoLAlt;
    return nullptr;
}

// Picks the on or off resource icon, drawn at the lamp's 16-pixel width.
void ShowLamp(QLabel* lamp, bool on) {
    lamp->setPixmap(platform::ResIconPixmap(on ? TVirtKeyBoard::kLampOn : TVirtKeyBoard::kLampOff,
                                            kLampSize.width()));
}

}  // namespace

// A frameless tool window that does not accept focus, so a click on the keyboard leaves the
// target's window active.
TVirtKeyBoard::TVirtKeyBoard(QWidget* owner, std::optional<QPoint> pos, std::optional<QSize> size,
                             PresParams pp, bool visible)
    : platform::Dialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      visible_(visible) {
    ApplyPresParams(this, pp);
    // The size is the drawing area's, and area_ is inset by kBorder on each side: the default
    // 724x286 gives a 718x280 area.
    const QSize s = size.value_or(kSize);
    SetDrawingAreaSize(s);
    platform::SetPos(this, pos.value_or(kPos));
    setFocusPolicy(Qt::NoFocus);

    area_ = new QWidget(this);
    area_->setGeometry(kBorder, kBorder, s.width() - 2 * kBorder, s.height() - 2 * kBorder);
    platform::SetBackground(area_, platform::CLR_RED);
    // Only presses on the area itself arrive here; a key is a child widget and receives its own
    // clicks.
    area_->installEventFilter(this);
}

TVirtKeyBoard* TVirtKeyBoard::Create() {
    for (const VirtKey& k : VirtKeyTable()) {
        auto* key = new TVirtButton(QString::fromUtf8(k.cap), area_);
        // The member name becomes the object name, which is how Key() finds a key.
        key->setObjectName(k.member);
        // Table coordinates are bottom-left, y upwards, and every key is VirtKey::kHeight high.
        platform::SetPosAndSize(key, {k.x, k.y}, {k.width, VirtKey::kHeight});
        platform::SetBackground(key, platform::SYSCLR_BUTTONFACE);
        platform::SetForeground(key, platform::SYSCLR_BUTTONTEXT);
        platform::SetCompoundFont(key, "8.MS Sans Serif Bold");
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::ClickFocus);  // no tab stop
        switch (k.kind) {
            case VirtKey::Post: {
                // The code is copied into the lambda, so the click does not refer back to the
                // table row.
                const int code = k.code;
                connect(key, &QPushButton::clicked, this, [this, code] { Send(code); });
                break;
            }
            case VirtKey::Toggle: {
                QLabel* lamp = MakeLamp(key);
                // Stores the lamp in IcoCaps, IcoLSh, IcoLCtrl or IcoLAlt, matching the row's
                // member.
                this->*LampOf(k.member) = lamp;
                connect(key, &QPushButton::clicked, this, [this, key, lamp] { Toggle(key, lamp); });
                break;
            }
            case VirtKey::Idle: break;
        }
        keys_.push_back(key);
    }
    // Runs after every key exists and replaces the ClickFocus just set with NoFocus.
    OnFormLoad();
    if (visible_) show();
    return this;
}

// The lamp sits at (4, 4) inside its key and lets mouse events through, so a click on the lamp
// still presses the button.
QLabel* TVirtKeyBoard::MakeLamp(TVirtButton* key) {
    key->setProperty(kCargo, false);
    auto* lamp = new QLabel(key);
    platform::SetPosAndSize(lamp, kLampPos, kLampSize);
    lamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShowLamp(lamp, false);
    return lamp;
}

// Flips the stored state and redraws the lamp; nothing is posted.
void TVirtKeyBoard::Toggle(TVirtButton* key, QLabel* lamp) {
    const bool on = !key->property(kCargo).toBool();
    key->setProperty(kCargo, on);
    ShowLamp(lamp, on);
}

// A click does not give a key the focus either.
void TVirtKeyBoard::OnFormLoad() {
    // Visits only area_'s direct children, which are the keys; the lamps are children of the keys.
    for (QObject* child : area_->children())
        if (auto* w = qobject_cast<QWidget*>(child)) w->setFocusPolicy(Qt::NoFocus);
}

// Nothing happens without a target, and the QPointer becomes null once the target is destroyed.
// The target gets the focus before the post, and VirtKeyCode turns a code-page-852 code into the
// program's code.
void TVirtKeyBoard::Send(int nKey) {
    if (!bObj) return;
    if (!bObj->hasFocus()) platform::SetAppFocus(bObj);
    platform::PostKey(bObj, VirtKeyCode(nKey));
}

// A linear search in creation order that returns the first key with that object name.
TVirtButton* TVirtKeyBoard::Key(std::string_view member) const {
    for (TVirtButton* k : keys_)
        if (k->objectName().toStdString() == member) return k;
    return nullptr;
}

void TVirtKeyBoard::OnLbDown(QWidget* area, QPoint pos) {
    // Records the press point in area coordinates and grabs the mouse, so moves keep arriving when
    // the cursor leaves the area.
    RefPos = pos;
    area->grabMouse();
}

void TVirtKeyBoard::OnMotion(QWidget*, QPoint pos) {
    // There is no press on record, or the cursor has not moved: nothing to do.
    if (!RefPos || pos == *RefPos) return;
    // Moves the window by the cursor's offset from the press point: press at (100, 50) and move to
    // (110, 45), and the window moves by (10, -5).
    platform::SetPos(this, platform::CurrentPos(this) + (pos - *RefPos));
}

void TVirtKeyBoard::OnLbUp(QWidget* area, QPoint) {
    // Clearing RefPos makes later moves without a button do nothing.
    RefPos.reset();
    area->releaseMouse();
}

bool TVirtKeyBoard::eventFilter(QObject* watched, QEvent* e) {
    if (watched != area_) return false;
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    // Qt's top-left y is flipped against the area's height into the bottom-left, y-upwards system
    // of the drag methods.
    const QPoint pos = platform::FromQtPoint(me->position().toPoint(), area_->height());
    if (type == QEvent::MouseMove) {
        OnMotion(area_, pos);
    } else if (me->button() == Qt::LeftButton) {
        if (type == QEvent::MouseButtonPress) OnLbDown(area_, pos);
        else OnLbUp(area_, pos);
    }
    // Every press, move and release on the area is consumed, including other buttons, which do
    // nothing.
    return true;
}

}  // namespace vido
