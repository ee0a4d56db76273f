#pragma once
// A recessed (sunken) box with its own background, colour number -2. The background pair
// is appended to the caller's presentation parameters, which are changed in place.

#include <QFrame>

#include "vido/controls/presparams.h"

namespace vido {

class TBoxRecessed : public QFrame {
    Q_OBJECT
public:
    explicit TBoxRecessed(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {},
                          PresParams* pp = nullptr);
};

}  // namespace vido
