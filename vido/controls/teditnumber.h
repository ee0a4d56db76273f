#pragma once
// The program's entry field for amounts and quantities. It keeps a number, shows it
// formatted by Picture ("999,999,999.99") while not focused and as plain digits, all
// selected, while edited; only keys that can form a number get through, and Enter acts as
// Tab (the caller's KeyBoard callback sees 9).

#include <optional>
#include <string>

#include "runtime/number.h"
#include "vido/controls/teditfield.h"

namespace vido {

class TEditNumber : public TEditField {
    Q_OBJECT
public:
    explicit TEditNumber(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});

    std::string Picture = "999,999,999.99";
    // A character the key filter drops (a letter, a blank, a misplaced sign or point) is
    // refused like one that does not fit, instead of being left out of the number.
    bool RefuseStray = false;

    // Right alignment, the picture's length as the most characters, then SetData(0). The
    // KeyBoard callback is taken here: one assigned later is not called.
    TEditNumber* Create();
    void SetPicture(const std::string& picture);
    // NIL means 0; a text gives its leading number. Shown plain while focused, else formatted.
    // A value wider than the picture is shown whole: the picture limits typing only.
    void SetData(const rt::Value& value = {}, const std::optional<std::string>& picture = {});
    // The number the display holds (group separators ignored, leading number of the text).
    rt::Number GetData();
    const rt::Number& Buffer() const { return buffer_; }
    // The text as the user typed it: with the refused characters, until the caret moves.
    QString TypedText() const { return overflowed_ ? attempt_ : text(); }

    // Key filter: control and special keys, digits, the minus and separator rules. A
    // character that would not fit the picture is refused with a beep, and so is every
    // character after it until the caret or the selection moves (or a caret key is pressed),
    // so that "1234567.12" in a
    // field of five whole places is not taken as 12345.12.
    bool HandleKey(int code, bool isChar) override;
    // A pasted text that would not fit the picture is refused whole.
    void InsertAsTyped(const QString& text) override;
    rt::Value Value() override { return rt::Value(GetData()); }

    // The leading number of a display text ("1,234.50" -> 1234.50; "abc" -> 0).
    static rt::Number ReadNumber(const std::string& text);

protected:
    QString PlainText() const override;
    QString FormattedText() const override;
    void ShowText(const QString& text) override;

private:
    // Characters the picture allows to be typed.
    int PictureLength() const;
    // Whether a text has no more digits before its point than the picture has places
    // ("99,999.999": five).
    bool FitsPicture(const QString& next) const;
    // The text as it would be after typing c at the cursor (replacing the selection).
    QString TextAfterTyping(QChar c) const;
    // Whether the character handed on would leave the field beyond its picture.
    bool Overflows(int pass) const;
    void Refuse(QChar typed);

    rt::Number buffer_{0};
    FieldKey keySlot_;
    bool overflowed_ = false;  // a character was refused for not fitting; the caret stayed
    QString attempt_;          // the text with the refused characters
    int attemptAt_ = 0;        // where the next refused character goes in attempt_
};

}  // namespace vido
