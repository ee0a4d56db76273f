#pragma once
// Group frame with a caption; the fields placed in it are its children, so disabling the
// frame locks them all.

#include <QGroupBox>

#include "vido/controls/presparams.h"

namespace vido {

class TBoxGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TBoxGroup(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {},
                       const PresParams& pp = {});
    // Hides, disables and shows the frame again, so it repaints (shown afterwards in any case).
    void Disable();
};

}  // namespace vido
