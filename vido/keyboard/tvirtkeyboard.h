#pragma once
// The on-screen keyboard: a window without a title bar whose keys, pressed with the mouse,
// post key events to the target control bObj as if they were typed. The keys never take
// the focus, and a key gives the focus back to the target before it posts. The window is
// moved by dragging its background. Nothing in the program opens it; an opener creates
// it, sets bObj, shows it and later hides or destroys it.
//
// Positions are bottom-left, y upwards: the window's on the desktop, the keys' in the
// drawing area.

#include <QPoint>
#include <QPointer>
#include <QSize>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

class QLabel;

namespace vido {

class TVirtButton;

class TVirtKeyBoard : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{275, 264};
    static constexpr QSize kSize{724, 286};
    static constexpr int kBorder = 3;  // the dialog border around the drawing area
    static constexpr int kLampOn = 133, kLampOff = 134;

    explicit TVirtKeyBoard(QWidget* owner = nullptr, std::optional<QPoint> pos = {},
                           std::optional<QSize> size = {}, PresParams pp = {},
                           bool visible = false);

    // The keys and lamps, then OnFormLoad; shown when made visible.
    TVirtKeyBoard* Create();
    void OnFormLoad();
    // Gives the target the focus when it lacks it, then posts the key to it.
    void Send(int nKey);

    // The drag, from the drawing area's mouse: positions in it, y upwards.
    void OnLbDown(QWidget* area, QPoint pos);
    void OnMotion(QWidget* area, QPoint pos);
    void OnLbUp(QWidget* area, QPoint pos);

    QWidget* DrawingArea() const { return area_; }
    // A key by its member name ("KeyQ"), null when there is none.
    TVirtButton* Key(std::string_view member) const;
    const std::vector<TVirtButton*>& Keys() const { return keys_; }

    QLabel* IcoCaps = nullptr;
    QLabel* IcoLSh = nullptr;
    QLabel* IcoRSh = nullptr;  // the right-hand modifiers have no lamp
    QLabel* IcoLCtrl = nullptr;
    QLabel* IcoRCtrl = nullptr;
    QLabel* IcoLAlt = nullptr;
    QLabel* IcoRAlt = nullptr;
    std::optional<QPoint> RefPos;
    QPointer<QWidget> bObj;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* MakeLamp(TVirtButton* key);
    void Toggle(TVirtButton* key, QLabel* lamp);

    QWidget* area_ = nullptr;
    std::vector<TVirtButton*> keys_;
    bool visible_ = false;
};

}  // namespace vido
