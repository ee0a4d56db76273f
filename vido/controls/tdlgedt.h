#pragma once
// Generic modal form for a flat record of named values: one row per AddCtrl, a caption and
// an editor chosen by the value's type (text, number, date, logical) or by the list source
// (an array of {text, key}, or a TQuery). The dialog sizes itself to its rows; "Ok" puts
// every row's value into Result under the row's name, "Odustani", Esc and closing leave
// Result as it was.
//
// Sizes are the outer window's; the window frame is the window manager's, so the drawing
// area is the window size less kFrame.

#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "runtime/value.h"
#include "vido/controls/presparams.h"
#include "vido/controls/teditfield.h"
#include "vido/data/ttype.h"

class QLabel;
class QPushButton;

namespace vido {

class TBoxRecessed;

class TDlgEdt : public platform::Dialog {
    Q_OBJECT
public:
    enum class Kind { Text, Number, Date, Logical, ArrayList, QueryList };
    struct Row {
        QLabel* label = nullptr;
        QWidget* editor = nullptr;
        Kind kind = Kind::Text;
        std::string name;  // key in Result
        rt::Value value;   // initial value (list rows: the key to select)
    };

    // Title bar and border; the drawing area is the window less this.
    static constexpr QSize kFrame{8, 32};

    // The presentation parameters, when given, get the font "8.Arial" appended in place.
    explicit TDlgEdt(QWidget* owner = nullptr, PresParams* pp = nullptr, QPoint pos = {317, 116},
                     QSize size = {640, 480});

    std::string Title;
    std::vector<Row> Items;
    std::shared_ptr<TType> Result = TType::New();
    // Asked on "Ok" with the rows' values by name: 0 lets the form close; a row number
    // keeps it open with the focus in that row (the check has told the user why).
    std::function<int(const TType& values)> Check;
    TBoxRecessed* Panel = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnOdustani = nullptr;

    // Adds a row; false (and no row) for a value of another type than text, number, date or
    // logical without a list source, or a list source that is neither an array nor a TQuery.
    // picture, when and valid act on text and number rows only; valid marks the caption " *".
    bool AddCtrl(const std::string& name, const rt::Value& value, const rt::Value& source = {},
                 const std::string& caption = "", const std::string& tooltip = "",
                 const std::string& picture = "", FieldCheck when = {}, FieldCheck valid = {});
    // Creates the editors, loads the values and lays the rows out.
    TDlgEdt* Create();
    // Focus row out of range: row 1. True when confirmed with "Ok".
    bool ShowModal(int focusRow = 1);
    // Editor of a row (1-based), nullptr out of range.
    QWidget* Item(int row) const;
    void OnKey(int key);

    // Outer window size as laid out by Create; editor character width used for it.
    QSize WindowSize() const { return windowSize_; }
    int CharWidth() const { return charWidth_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // "Ok" acts only when no field of the dialog refuses its value: one that refused on
    // being left (the click took its focus), or the field still being edited.
    bool FieldsAccept();
    bool Checked();
    rt::Value EditorValue(const Row& row) const;
    void SetEditorValue(const Row& row);  // the row's starting value, after sizing
    QPoint pos_;
    QSize windowSize_;
    int charWidth_ = 0;
};

}  // namespace vido
