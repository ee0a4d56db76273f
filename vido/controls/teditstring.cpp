/*
 * Implements the fixed-length text field. Create and SetData fill buffer_ and the display; GetData
 * reads the display back into buffer_. PlainText and FormattedText show buffer_ while the field is
 * entered or left. HandleKey passes each key through the picture and lets KeyBoard see it before
 * the field.
 */
#include "vido/controls/teditstring.h"

#include "platform/gui/keys.h"
#include "platform/gui/picture.h"
#include "runtime/text.h"

namespace vido {

TEditString::TEditString(QWidget* parent, QPoint pos, QSize size) : TEditField(parent, pos, size) {}

TEditString* TEditString::Create() {
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMaxLength(int(Length));
    SetData();
    return this;
}

void TEditString::SetData(const rt::Value& value, std::optional<long> length) {
    const long len = length ? *length : Length;
    if (len != Length) {
        Length = len;
        setMaxLength(int(Length));
    }
    // Any non-text value, NIL included, gives an empty field.
    buffer_ = value.IsText() ? value.Text() : std::string();
    setText(QString::fromStdString(buffer_));
}

std::string TEditString::GetData() {
    // Example: Length 5 and display " ab " give "ab" followed by three blanks.
    buffer_ = rt::PadR(rt::AllTrim(text().toStdString()), Length);
    return buffer_;
}

QString TEditString::PlainText() const { return QString::fromStdString(rt::RTrim(buffer_)); }

QString TEditString::FormattedText() const {
    return QString::fromStdString(platform::TransformText(buffer_, Picture));
}

bool TEditString::HandleKey(int code, bool isChar) {
    const int key = platform::PictureKey(code, isChar, Picture);
    // Key 0 means the picture dropped the key: KeyBoard is not called.
    if (key == 0) return false;
    QPointer<TEditString> self(this);
    if (KeyBoard) KeyBoard(key, this);
    // KeyBoard may have destroyed the field.
    if (!self) return true;
    if (!isChar && key == platform::K_ENTER) PassOn(platform::K_TAB, false);
    else PassOn(key, isChar);
    return true;
}

}  // namespace vido
