#include "vido/keyboard/kalkulator.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QWindow>

#include <memory>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "runtime/number.h"
#include "vido/controls/teditnumber.h"
#include "vido/keyboard/calcengine.h"
#include "vido/keyboard/tcalc.h"

namespace vido {

namespace {

// The numeric entry field itself, not a field derived from it.
TEditNumber* NumericTarget(QWidget* target) {
    auto* field = qobject_cast<TEditNumber*>(target);
    return field && field->metaObject() == &TEditNumber::staticMetaObject ? field : nullptr;
}

// The tape is read whole and written back with the lines behind it, so whatever the
// cashier typed into it stays.
void AppendToTape(QPlainTextEdit* tape, const std::vector<std::string>& lines) {
    QString text = tape->toPlainText();
    for (const std::string& line : lines) text += QString::fromStdString(line) + '\n';
    tape->setPlainText(text);
    tape->moveCursor(QTextCursor::End);
    tape->ensureCursorVisible();
}

// The field takes the focus now and, should its window still be waiting to be activated,
// again right after that: a window may move the focus when it is activated.
void FocusField(QWidget* field) {
    platform::SetAppFocus(field);
    QWidget* window = field->window();
    if (window->isActiveWindow()) return;
    QPointer<QWidget> ref(field);
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, field, [ref, window, link](QWindow* now) {
            QObject::disconnect(*link);
            if (!ref || !now || now != window->windowHandle()) return;
            QMetaObject::invokeMethod(
                ref, [ref] { ref->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        });
}

// One run of the calculator: the window, the arithmetic and the loop that reads the keys.
class CalcRun : public QObject {
public:
    CalcRun(TCalc* calc, QWidget* target) : calc_(calc), target_(NumericTarget(target)) {
        connect(calc, &TCalc::closeRequested, this, [this] { End(); });
        connect(calc, &QObject::destroyed, this, [this] { End(); });
    }

    void Run() {
        qApp->installEventFilter(this);
        loop_.exec();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (ended_) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();  // no shortcut acts: the key press comes here
            return true;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const platform::KeyCode key = platform::KeyCodeOf(*ke);
        Dispatch(w, ke, key.code);
        if (ended_ || !calc_) return true;
        if (key.code != 0) Act(key);
        return true;
    }

private:
    // The key's own part: the tape takes typing, the rest of the window has its key
    // handler. Keys meant for other windows go no further.
    void Dispatch(QWidget* w, QKeyEvent* e, int code) {
        if (!calc_ || w->window() != calc_) return;
        if (w == calc_->oTrack && code != platform::K_ESC) {
            static_cast<QObject*>(w)->event(e);
            return;
        }
        calc_->KeyClick(code);
    }

    void Act(platform::KeyCode key) {
        platform::SetAppFocus(calc_->oEdit);
        const CalcEngine::Outcome outcome = engine_.Key(key.code, key.isChar);
        if (outcome == CalcEngine::Outcome::Finish) {
            if (target_) target_->SetData(rt::Value(rt::Number(engine_.EntryValue())));
            End();
            return;
        }
        if (outcome == CalcEngine::Outcome::None) return;
        calc_->oEdit->setText(QString::fromStdString(engine_.Display()));
        if (!engine_.TapeLines().empty()) AppendToTape(calc_->oTrack, engine_.TapeLines());
    }

    void End() {
        if (ended_) return;
        ended_ = true;
        loop_.quit();
    }

    QPointer<TCalc> calc_;
    QPointer<TEditNumber> target_;
    CalcEngine engine_;
    QEventLoop loop_;
    bool ended_ = false;
};

}  // namespace

void KALKULATOR(QWidget* owner, QWidget* target) {
    QPointer<QWidget> ownerRef(owner ? owner : platform::AppWindow());
    QPointer<QWidget> targetRef(target);
    QPointer<TCalc> calc = new TCalc(ownerRef);
    calc->Create();
    calc->move(platform::CenterPos(calc->size(), platform::DesktopSize()));
    calc->show();
    platform::SetAppFocus(calc);
    calc->oEdit->clear();
    {
        CalcRun run(calc, target);
        run.Run();
    }
    delete calc.data();
    if (targetRef && NumericTarget(targetRef)) FocusField(targetRef);
    else if (ownerRef) platform::SetAppFocus(ownerRef);
}

}  // namespace vido
