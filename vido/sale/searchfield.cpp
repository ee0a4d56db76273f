/*
 * A line edit that offers each key to its KeyClick handler first and changes its background when
 * it gains or loses the focus.
 */
#include "vido/sale/searchfield.h"

#include <QKeyEvent>

#include "platform/gui/colors.h"
#include "platform/gui/keys.h"

namespace vido {

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {}

void SearchField::keyPressEvent(QKeyEvent* e) {
    const platform::KeyCode k = platform::KeyCodeOf(*e);
    // Keys of code 0 skip the handler; a handler that returns true swallows the key.
    if (KeyClick && k.code != 0 && KeyClick(k.code)) return;
    QLineEdit::keyPressEvent(e);
}

void SearchField::focusInEvent(QFocusEvent* e) {
    platform::SetBackground(this, platform::CLR_NEUTRAL);
    QLineEdit::focusInEvent(e);
}

void SearchField::focusOutEvent(QFocusEvent* e) {
    platform::SetBackground(this, platform::SYSCLR_ENTRYFIELD);
    QLineEdit::focusOutEvent(e);
}

}  // namespace vido
