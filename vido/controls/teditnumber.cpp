#include "vido/controls/teditnumber.h"

#include <QApplication>

#include <algorithm>

#include "platform/gui/keys.h"
#include "platform/gui/picture.h"
#include "runtime/text.h"

namespace vido {

TEditNumber::TEditNumber(QWidget* parent, QPoint pos, QSize size) : TEditField(parent, pos, size) {
    // Moving the caret or the selection (keys, mouse, the program's text) starts afresh.
    const auto fresh = [this] { overflowed_ = false; };
    connect(this, &QLineEdit::cursorPositionChanged, this, fresh);
    connect(this, &QLineEdit::selectionChanged, this, fresh);
}

int TEditNumber::PictureLength() const { return int(rt::Len(Picture)); }

bool TEditNumber::FitsPicture(const QString& next) const {
    const std::string whole = Picture.substr(0, Picture.find('.'));
    const int places = int(std::count(whole.begin(), whole.end(), '9'));
    if (places == 0) return true;  // a picture without digit places limits nothing
    const qsizetype dot = next.indexOf('.');
    const QString left = dot < 0 ? next : next.left(dot);
    return std::count_if(left.begin(), left.end(), [](QChar c) { return c.isDigit(); }) <= places;
}

QString TEditNumber::TextAfterTyping(QChar c) const {
    QString t = text();
    if (hasSelectedText()) return t.replace(selectionStart(), selectedText().size(), c);
    return t.insert(cursorPosition(), c);
}

bool TEditNumber::Overflows(int pass) const {
    if (text().size() - selectedText().size() >= PictureLength()) return true;
    return pass != '-' && !FitsPicture(TextAfterTyping(QChar(pass)));
}

void TEditNumber::Refuse(QChar typed) {
    if (!overflowed_) {
        attempt_ = text();
        attemptAt_ = cursorPosition();
        if (hasSelectedText()) {
            attemptAt_ = selectionStart();
            attempt_.remove(attemptAt_, selectedText().size());
        }
    }
    attempt_.insert(attemptAt_++, typed);
    overflowed_ = true;
    QApplication::beep();
}

void TEditNumber::InsertAsTyped(const QString& pasted) {
    // Tried first on a copy of the field, so nothing reaches the callbacks when it is refused.
    TEditNumber trial;
    trial.Picture = Picture;
    trial.RefuseStray = RefuseStray;
    trial.setMaxLength(maxLength());
    trial.setText(text());
    if (hasSelectedText()) trial.setSelection(selectionStart(), int(selectedText().size()));
    else trial.setCursorPosition(cursorPosition());
    trial.TEditField::InsertAsTyped(pasted);
    if (trial.overflowed_) return;  // refused whole; the trial has beeped
    overflowed_ = false;            // a paste that fits is taken after a refused key too
    TEditField::InsertAsTyped(pasted);
}

TEditNumber* TEditNumber::Create() {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(PictureLength());
    keySlot_ = KeyBoard;
    SetData(rt::Value(0), Picture);
    return this;
}

void TEditNumber::SetPicture(const std::string& picture) {
    Picture = picture;
    setMaxLength(std::max(PictureLength(), int(text().size())));
}

void TEditNumber::ShowText(const QString& t) {
    // The line edit would cut a longer text to its most characters.
    setMaxLength(std::max(PictureLength(), int(t.size())));
    setText(t);
}

void TEditNumber::SetData(const rt::Value& value, const std::optional<std::string>& picture) {
    SetPicture(picture ? *picture : Picture);
    if (value.IsText()) buffer_ = ReadNumber(value.Text());
    else if (value.IsNumber()) buffer_ = value.Num();
    else buffer_ = rt::Number(0);
    ShowText(hasFocus() ? PlainText() : FormattedText());
}

rt::Number TEditNumber::ReadNumber(const std::string& text) {
    std::string s = rt::StrTran(rt::AllTrim(text), ",", "");
    std::string num;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') num += s[i++];
    bool point = false, digit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            num += c;
            digit = true;
        } else if (c == '.' && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digit) return rt::Number(0);
    if (num.back() == '.') num.pop_back();
    return rt::ParseNumber(num);
}

rt::Number TEditNumber::GetData() {
    buffer_ = ReadNumber(text().toStdString());
    return buffer_;
}

// Plain digits without insignificant decimals: 0.00 is edited as "0", 12.50 as "12.5".
QString TEditNumber::PlainText() const {
    return QString::fromStdString(rt::NTRIM(rt::Number(buffer_.value())));
}

QString TEditNumber::FormattedText() const {
    return QString::fromStdString(platform::TransformNumber(buffer_.value(), Picture));
}

bool TEditNumber::HandleKey(int code, bool isChar) {
    int pass = 0;  // the code handed on, 0 = dropped
    if (!isChar) {
        pass = code;  // control codes and special keys
    } else if (code >= '0' && code <= '9') {
        pass = code;
    } else if (code == '-' || code == '.' || code == ',') {
        const std::string trimmed = rt::AllTrim(text().toStdString());
        if (code == '-') {
            int start = cursorPosition() + 1, end = start;
            if (hasSelectedText()) {
                start = selectionStart() + 1;
                end = start + int(selectedText().size());
            }
            const long n = long(rt::Len(trimmed));
            const bool hasMinus = trimmed.find('-') != std::string::npos;
            if (end - start == n) pass = code;
            else if (start != end) pass = 0;
            else if (start == 1 && !hasMinus) pass = code;
            else if (hasMinus || n > 1) pass = 0;
            else pass = code;
        } else {
            pass = trimmed.find('.') != std::string::npos ? 0 : '.';
        }
    }
    // Typing stops at the picture's length and at its digit places before the point, so the
    // field never holds a number its picture cannot show (more decimals are rounded when
    // shown; a longer value set by the program stays whole). What follows a refused
    // character is refused too: taking it would make another number of the rest.
    if (isChar && (pass != 0 ? overflowed_ || Overflows(pass) : RefuseStray)) {
        Refuse(QChar(char32_t(code)));
        return false;
    }
    if (pass == 0) return false;
    // Caret and editing keys start afresh even where the caret cannot move (End at the end).
    if (!isChar &&
        (pass == platform::K_HOME || pass == platform::K_END || pass == platform::K_LEFT ||
         pass == platform::K_RIGHT || pass == platform::K_BS || pass == platform::K_DEL))
        overflowed_ = false;
    if (!isChar && pass == platform::K_ENTER) pass = platform::K_TAB;
    QPointer<TEditNumber> self(this);
    PassOn(pass, isChar);
    if (self && keySlot_) keySlot_(pass, this);
    return true;
}

}  // namespace vido
