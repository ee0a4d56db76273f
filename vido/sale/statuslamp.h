#pragma once
// The communication lamp pictures of the sale window: a red lamp with yellow rays, lit or
// dark, 24 x 24.

#include <QPixmap>

namespace vido {

QPixmap LampBitmap(bool lit);

}  // namespace vido
