#pragma once
// The program's entry field for text of a fixed Length. GetData pads to Length; the picture
// functions "@N" (digits only), "@A" (no digits) and "@!" (capitals, Serbian letters too)
// act while typing, and "@!" also on leaving. The caller's KeyBoard callback sees each key
// before the field (Enter as 13); the field then takes Enter as Tab.

#include <optional>
#include <string>

#include "vido/controls/teditfield.h"

namespace vido {

class TEditString : public TEditField {
    Q_OBJECT
public:
    explicit TEditString(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});

    std::string Picture;
    long Length = 30;

    // Left alignment, Length as the most characters, then an empty field.
    TEditString* Create();
    void SetPicture(const std::string& picture) { Picture = picture; }
    // Shows the text exactly as given; a new length changes the most characters.
    void SetData(const rt::Value& value = {}, std::optional<long> length = {});
    // The displayed text trimmed and padded (or cut) to Length.
    std::string GetData();
    const std::string& Buffer() const { return buffer_; }

    bool HandleKey(int code, bool isChar) override;
    rt::Value Value() override { return rt::Value(GetData()); }

protected:
    QString PlainText() const override;
    QString FormattedText() const override;

private:
    std::string buffer_;
};

}  // namespace vido
