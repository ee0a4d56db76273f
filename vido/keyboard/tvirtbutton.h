#pragma once
// The on-screen keyboard's key: a push button of its own class and nothing more.

#include <QPushButton>

namespace vido {

class TVirtButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

}  // namespace vido
