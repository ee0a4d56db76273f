#include "platform/gui/dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace platform {

Dialog::Dialog(QWidget* owner, Qt::WindowFlags f) : QDialog(owner, f) {}

int Dialog::ShowModal(QWidget* focus) {
    modalResult_ = MRESULT_NONE;
    setModal(true);
    if (focus) {
        show();
        focus->setFocus(Qt::OtherFocusReason);
    }
    exec();
    if (modalResult_ == MRESULT_NONE) modalResult_ = MRESULT_CANCEL;
    return modalResult_;
}

void Dialog::SetModalResult(int result) {
    modalResult_ = result;
    if (result != MRESULT_NONE && !ending_) {
        ending_ = true;
        QDialog::done(result);
        ending_ = false;
    }
}

void Dialog::SetDrawingAreaSize(QSize s) { resize(s); }

void Dialog::done(int r) {
    // QDialog reports accept() as 1 and reject()/close as 0; the program's results are
    // 1 confirmed and 2 cancelled.
    if (ending_) {
        QDialog::done(r);
        return;
    }
    int result =
        r == QDialog::Accepted ? MRESULT_OK : (r == QDialog::Rejected ? MRESULT_CANCEL : r);
    SetModalResult(result);
}

bool Dialog::EnterOnFocused(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QWidget* w = focusWidget();
    if (!w || !w->isEnabled()) return false;
    // The program's buttons are no auto-default ones (Enter in a field must not press them),
    // so Qt leaves Enter on them unused.
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
        e->accept();
        static_cast<QAbstractButton*>(w)->click();
        return true;
    }
    // A plain line edit only: the program's own fields handle Enter themselves.
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit || edit->metaObject() != &QLineEdit::staticMetaObject || edit->isReadOnly())
        return false;
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible()) return false;  // QDialog presses it
    e->accept();
    focusNextChild();
    return true;
}

void Dialog::keyPressEvent(QKeyEvent* e) {
    if (EnterOnFocused(e)) return;
    QDialog::keyPressEvent(e);
}

bool Dialog::event(QEvent* e) {
    bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate) emit displayFocus();
    return r;
}

}  // namespace platform
