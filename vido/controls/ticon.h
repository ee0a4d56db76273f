#pragma once
// The program's picture button: an icon resource (Caption 120 to 147) on the background
// of its nearest coloured ancestor, ColorSelect while the pointer is over it, a focus
// rectangle while focused. Only a left click (pressed and released inside the button) runs
// Activate; no key does, and pressing then sliding off does nothing.

#include <QLabel>

#include <functional>

#include "vido/controls/presparams.h"

namespace vido {

class TIcon : public QLabel {
    Q_OBJECT
public:
    explicit TIcon(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {},
                   const PresParams& pp = {});

    int Caption = 0;  // icon resource number
    // Position (y upwards from the bottom), an unused value, the button.
    std::function<void(QPoint pos, TIcon* self)> Activate = [](QPoint, TIcon*) {};
    long ColorBg = 0;
    long ColorSelect = 0;

    TIcon* Create();
    void SetTabStop(bool on);
    void FocusIn();
    void FocusOut();
    bool Hovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool hovered_ = false;
    bool pressed_ = false;  // the left button went down inside
};

}  // namespace vido
