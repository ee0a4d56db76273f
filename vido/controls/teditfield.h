#pragma once
// What the numeric and the text entry fields share: the callbacks, the focus colours and
// the way of entering and leaving the field. Entering asks When and then shows the plain
// text, all selected; leaving reads the value back, shows it formatted and asks Valid,
// whose refusal gives the focus back to the field.
//
// While the focus goes back to a refusing field, the fields it passes on the way are not
// entered or left (no When, no Valid), so two refusing fields cannot throw the focus back
// and forth. Switching windows does not enter or leave a field.
//
// Pasted text (Ctrl+V, Shift+Ins, the context menu, the mouse's selection paste) goes in
// character by character through the same key filter as typing, so a paste never gives a
// value that typing the same characters would not; drops are refused.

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

    // The field whose Valid refused on leaving and that is taking the focus back (or none).
    static TEditField* Refusing() { return refocus_.data(); }
    // Entered and not yet left.
    bool Entered() const { return entered_; }

    // Puts text in as if its characters were typed (control characters are skipped).
    virtual void InsertAsTyped(const QString& text);
    // Inserts the clipboard's text as if typed.
    void Paste();

protected:
    virtual QString PlainText() const = 0;
    virtual QString FormattedText() const = 0;
    // Shows a text set by the program (entering, leaving, SetData).
    virtual void ShowText(const QString& text) { setText(text); }

    // Hands a key to the platform field: Enter and Tab move the focus on, Shift+Tab back,
    // other keys are the line edit's own (code may differ from the event's: "," as ".").
    void PassOn(int code, bool isChar);

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool entered_ = false;
    bool passedAccepted_ = true;
    static QPointer<TEditField> refocus_;
};

}  // namespace vido
