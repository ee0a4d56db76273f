/*
 * Declares a frame drawn as a raised panel, with optional position, size and presentation
 * parameters.
 */
#pragma once
// A raised box.

#include <QFrame>

#include "vido/controls/presparams.h"

namespace vido {

class TBoxRaised : public QFrame {
    Q_OBJECT
public:
    explicit TBoxRaised(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {},
                        const PresParams& pp = {});
};

}  // namespace vido
