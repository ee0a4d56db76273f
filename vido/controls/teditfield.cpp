#include "vido/controls/teditfield.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"

namespace vido {

QPointer<TEditField> TEditField::refocus_;

TEditField::TEditField(QWidget* parent, QPoint pos, QSize size) : QLineEdit(parent) {
    setFrame(true);
    setAcceptDrops(false);  // a drop would bypass the key filter
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
}

void TEditField::FocusIn() {
    entered_ = true;
    if (When && !When(Value(), this)) {
        deselect();
        return;
    }
    if (OnFocusIn) OnFocusIn(this);
    platform::SetBackground(this, ClrSelected);
    ShowText(PlainText());
    setSelection(0, int(text().size()));
}

void TEditField::FocusOut() {
    entered_ = false;
    Value();
    platform::SetBackground(this, ClrUnSelected);
    ShowText(FormattedText());
    QPointer<TEditField> self(this);
    const bool ok = !Valid || Valid(Value(), this);
    if (!self) return;
    if (ok) {
        if (OnFocusOut) OnFocusOut(this);
        return;
    }
    refocus_ = this;
    QTimer::singleShot(0, this, [this] {
        if (refocus_ != this) return;
        if (hasFocus()) {  // nothing took the focus meanwhile
            refocus_ = nullptr;
            FocusIn();
            return;
        }
        platform::SetAppFocus(this);
        if (refocus_ != this) return;
        // The field could not take the focus (hidden, its window closed): the field that
        // holds the focus now is entered after all.
        refocus_ = nullptr;
        if (auto* f = qobject_cast<TEditField*>(QApplication::focusWidget()); f && !f->entered_)
            f->FocusIn();
    });
}

void TEditField::PassOn(int code, bool isChar) {
    if (!isChar && (code == platform::K_ENTER || code == platform::K_TAB)) {
        focusNextChild();
        return;
    }
    if (!isChar && code == platform::K_SH_TAB) {
        focusPreviousChild();
        return;
    }
    const platform::QtKey q = platform::QtKeyOf(code, isChar);
    QKeyEvent ev(QEvent::KeyPress, q.key, q.mods, q.text);
    if (ev.matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    QLineEdit::keyPressEvent(&ev);
    passedAccepted_ = ev.isAccepted();
}

bool TEditField::event(QEvent* e) {
    // Tab reaches the key handler (and the caller's callback) instead of Qt's focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TEditField::keyPressEvent(QKeyEvent* e) {
    const platform::KeyCode k = platform::KeyCodeOf(*e);
    if (k.code == 0) {  // a lone modifier
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Keys the line edit does not use (Esc, function keys) go on to the window.
    passedAccepted_ = true;
    QPointer<TEditField> self(this);
    HandleKey(k.code, k.isChar);
    e->setAccepted(!self || passedAccepted_);
}

void TEditField::InsertAsTyped(const QString& text) {
    QPointer<TEditField> self(this);
    for (char32_t c : text.toUcs4()) {
        if (c < 32 || c == 127) continue;  // line ends and Tabs of a pasted text are no keys
        HandleKey(int(c), true);
        if (!self) return;
    }
}

void TEditField::Paste() {
    if (isReadOnly()) return;
    InsertAsTyped(QGuiApplication::clipboard()->text());
}

void TEditField::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        // Qt names the action from 6.5 on; before, its caption tells it.
        const bool paste = a->objectName() == QLatin1String("edit-paste") ||
                           a->text().startsWith(QLineEdit::tr("&Paste"));
        if (!paste) continue;
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, &TEditField::Paste);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TEditField::mouseReleaseEvent(QMouseEvent* e) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (e->button() == Qt::MiddleButton && cb->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            InsertAsTyped(cb->text(QClipboard::Selection));
        }
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TEditField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (entered_) return;  // the window came back: still in the field
    if (refocus_ && refocus_ != this) return;
    if (refocus_ == this) refocus_ = nullptr;
    FocusIn();
}

void TEditField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    if (!entered_) return;
    if (refocus_ && refocus_ != this) {
        // Passing through on the way back to a refusing field: leave without asking Valid.
        entered_ = false;
        Value();
        platform::SetBackground(this, ClrUnSelected);
        ShowText(FormattedText());
        return;
    }
    FocusOut();
}

}  // namespace vido
