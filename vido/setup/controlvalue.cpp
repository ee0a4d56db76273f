/*
 * Maps a settings value onto one of four control kinds and back, trying them in a fixed order. A
 * control of any other kind is ignored when setting and reads back as an empty value.
 */
#include "vido/setup/controlvalue.h"

#include <QCheckBox>
#include <QSpinBox>

#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"

namespace vido {

void SetControlValue(QWidget* control, const rt::Value& value) {
    if (auto* e = qobject_cast<TEditString*>(control)) {
        // A value that is not text reaches the field as NIL.
        e->SetData(value.IsText() ? value : rt::Value());
        e->setCursorPosition(0);  // padded texts show from their start
    } else if (auto* c = qobject_cast<QCheckBox*>(control)) {
        c->setChecked(value.Bool());
    } else if (auto* s = qobject_cast<QSpinBox*>(control)) {
        // The spin box then keeps the number within its own range.
        s->setValue(int(value.Int()));
    } else if (auto* l = qobject_cast<TArListBox*>(control)) {
        l->SetData(value);
        if (l->Item == 0) l->setCurrentIndex(-1);  // refilling shows the first entry otherwise
    }
}

rt::Value ControlValue(QWidget* control) {
    if (auto* e = qobject_cast<TEditString*>(control)) return rt::Value(e->GetData());
    if (auto* c = qobject_cast<QCheckBox*>(control)) return rt::Value(c->isChecked());
    if (auto* s = qobject_cast<QSpinBox*>(control)) return rt::Value(s->value());
    if (auto* l = qobject_cast<TArListBox*>(control)) return l->GetData();
    return {};
}

}  // namespace vido
