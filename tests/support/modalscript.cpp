#include "tests/support/modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QVariant>

#include <algorithm>

namespace vt {

namespace {

QString Caption(QString text) { return text.remove('&').remove('~'); }

std::vector<QAbstractButton*> Buttons(QWidget* dialog) {
    std::vector<QAbstractButton*> out;
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible()) out.push_back(b);
    std::stable_sort(out.begin(), out.end(), [dialog](QAbstractButton* a, QAbstractButton* b) {
        QPoint pa = a->mapTo(dialog, QPoint(0, 0)), pb = b->mapTo(dialog, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

// Where a key typed into the dialog goes: the application's focus when it is inside the
// dialog, else the part the dialog gave its focus to (set even before the window is active).
QWidget* FocusIn(QWidget* dialog) {
    QWidget* target = QApplication::focusWidget();
    if (target && dialog->isAncestorOf(target)) return target;
    target = dialog->focusWidget();
    return target ? target : dialog;
}

}  // namespace

ModalScript::ModalScript() {
    connect(&timer_, &QTimer::timeout, this, &ModalScript::Tick);
    timer_.start(5);
}

ModalScript::~ModalScript() = default;

ShownDialog ModalScript::Describe(QWidget* dialog) {
    ShownDialog d;
    d.className = dialog->metaObject()->className();
    d.title = dialog->windowTitle();
    if (auto* mb = qobject_cast<QMessageBox*>(dialog)) {
        d.text = mb->text();
    } else if (QVariant drawn = dialog->property("modalText"); drawn.isValid()) {
        d.text = drawn.toString();  // a dialog that draws its own text says what it shows
    } else {
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>())
            if (l->isVisibleTo(dialog) && !l->text().isEmpty()) texts << l->text();
        d.text = texts.join('\n');
    }
    for (auto* b : Buttons(dialog)) d.buttons << Caption(b->text());
    return d;
}

ModalScript& ModalScript::Press(int n) {
    steps_.push_back({[n](QWidget* w) {
                          auto bs = Buttons(w);
                          if (n >= 1 && n <= int(bs.size())) bs[std::size_t(n - 1)]->click();
                      },
                      true});
    return *this;
}

ModalScript& ModalScript::Press(const QString& caption) {
    steps_.push_back({[caption](QWidget* w) {
                          for (auto* b : Buttons(w))
                              if (Caption(b->text()) == caption) {
                                  b->click();
                                  return;
                              }
                      },
                      true});
    return *this;
}

ModalScript& ModalScript::Key(int key, Qt::KeyboardModifiers mods) {
    steps_.push_back({[key, mods](QWidget* w) {
                          QWidget* target = FocusIn(w);
                          QKeyEvent press(QEvent::KeyPress, key, mods);
                          QApplication::sendEvent(target, &press);
                          QKeyEvent release(QEvent::KeyRelease, key, mods);
                          QApplication::sendEvent(target, &release);
                      },
                      false});
    return *this;
}

ModalScript& ModalScript::Type(const QString& chars) {
    steps_.push_back(
        {[chars](QWidget* w) {
             QPointer<QWidget> dialog(w);
             for (QChar ch : chars) {
                 if (!dialog || !dialog->isVisible()) return;
                 QWidget* target = FocusIn(dialog);
                 int key = ch.toUpper().unicode();  // Qt's letter keys are the capitals' codes
                 Qt::KeyboardModifiers mods = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
                 QKeyEvent press(QEvent::KeyPress, key, mods, QString(ch));
                 QApplication::sendEvent(target, &press);
                 QKeyEvent release(QEvent::KeyRelease, key, mods, QString(ch));
                 QApplication::sendEvent(target, &release);
             }
         },
         false});
    return *this;
}

ModalScript& ModalScript::Close() {
    steps_.push_back({[](QWidget* w) { w->close(); }, true});
    return *this;
}

ModalScript& ModalScript::Do(std::function<void(QWidget*)> action, bool waitsForClose) {
    steps_.push_back({std::move(action), waitsForClose});
    return *this;
}

void ModalScript::Tick() {
    QWidget* top = QApplication::activeModalWidget();
    bool visible = top && top->isVisible();
    if (waitingOn_) {
        if (visible && top == waitingOn_) return;  // still closing
        waitingOn_.clear();
        lastSeen_.clear();  // whatever is on top now is shown anew
    }
    if (!visible) return;
    if (top != lastSeen_) {
        shown_.push_back(Describe(top));
        lastSeen_ = top;
        idleTicks_ = 0;  // each dialog gets its own grace before it counts as unanswered
    }
    if (pending_) return;  // the last step has not run yet
    if (steps_.empty()) {
        // Give the last step's effect (a queued close, say) time to show before calling the
        // dialog unanswered.
        if (++idleTicks_ < 20) return;
        idleTicks_ = 0;
        ++unanswered_;
        waitingOn_ = top;
        top->close();
        return;
    }
    idleTicks_ = 0;
    // Act only once the dialog is the active window (activation is asynchronous and slow
    // on a loaded machine), but never wait forever for it.
    if (!top->isActiveWindow() && activationWaits_ < 100) {
        ++activationWaits_;
        top->activateWindow();
        return;
    }
    activationWaits_ = 0;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.waitsForClose) waitingOn_ = top;
    // Run from a single-shot timer: an action may open a nested dialog, and Qt does not fire
    // this repeating timer again while its own slot is still running.
    pending_ = true;
    QTimer::singleShot(0, this, [this, run = std::move(step.run), target = QPointer<QWidget>(top)] {
        pending_ = false;
        if (target) run(target);
    });
}

}  // namespace vt
