#pragma once
// What the numeric and the text entry fields share: the callbacks, the focus colours and
// the way of entering and leaving the field. Entering asks When and then shows the plain
// text, all selected; leaving reads the value back, shows it formatted and asks Valid,
// whose refusal gives the focus back to the field.
//
// While the focus goes back to a refusing field, the fields it passes on the way are not
// entered or left (no When, no Valid), so two refusing fields cannot throw the focus back
// and forth. Switching windows does not enter or leave a field.

#include <QLineEdit>
#include <QPointer>

#include <functional>

#include "runtime/value.h"

namespace vido {

using FieldCheck = std::function<bool(const rt::Value& value, QWidget* field)>;
using FieldAction = std::function<void(QWidget* field)>;
using FieldKey = std::function<void(int key, QWidget* field)>;

class TEditField : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditField(QWidget* parent, QPoint pos, QSize size);

    FieldAction OnFocusIn = [](QWidget*) {};
    FieldAction OnFocusOut = [](QWidget*) {};
    long ClrSelected = 7;
    long ClrUnSelected = -47;
    FieldCheck When = [](const rt::Value&, QWidget*) { return true; };
    FieldCheck Valid = [](const rt::Value&, QWidget*) { return true; };
    FieldKey KeyBoard = [](int, QWidget*) {};

    void FocusIn();
    void FocusOut();
    // The field's key handling for a program key code; true when the key was handed on.
    virtual bool HandleKey(int code, bool isChar) = 0;

    // The field's value as GetData gives it.
    virtual rt::Value Value() = 0;

protected:
    virtual QString PlainText() const = 0;
    virtual QString FormattedText() const = 0;

    // Hands a key to the platform field: Enter and Tab move the focus on, Shift+Tab back,
    // other keys are the line edit's own (code may differ from the event's: "," as ".").
    void PassOn(int code, bool isChar);

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool entered_ = false;
    bool passedAccepted_ = true;
    static QPointer<TEditField> refocus_;
};

}  // namespace vido
