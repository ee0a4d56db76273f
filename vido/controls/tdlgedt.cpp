/*
 * Builds a modal form with one label and one editor per value, then returns the edited values by
 * name. AddCtrl picks the row's kind and creates its label and editor on Panel, and Create runs
 * each editor's own Create, measures the widths, loads the starting values and lays the rows and
 * buttons out. ShowModal runs the dialog, and "Ok" closes it only after FieldsAccept and Checked
 * both agree. The starting values are loaded only by Create, so it has to run before ShowModal.
 */
#include "vido/controls/tdlgedt.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "runtime/text.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/tboxrecessed.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {
// Editors use this font, and Create also takes the character width from it when there are no rows
// to measure.
const char* const kEditorFont = "8.Courier New CE";
const char* const kLabelFont = "8.MS Sans Serif Bold";
}  // namespace

TDlgEdt::TDlgEdt(QWidget* owner, PresParams* pp, QPoint pos, QSize size)
    : platform::Dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint),
      pos_(pos) {
    // With no list given, a local one still carries the Arial font; a given list is changed in
    // place.
    PresParams own;
    PresParams& list = pp ? *pp : own;
    list.push_back({XBP_PP_COMPOUNDNAME, rt::Value("8.Arial")});
    ApplyPresParams(this, list);
    SetDrawingAreaSize(size - kFrame);
    // Create later replaces this with the size it computes from the rows.
    windowSize_ = size;

    Panel = new TBoxRecessed(this);
    // A placeholder size that Create replaces once the rows are counted.
    Panel->resize(336, 4);

    BtnOk = new QPushButton("Ok", this);
    platform::SetCompoundFont(BtnOk, "8.MS Sans Serif Bold");
    // No button becomes the default, so Enter is handled by keyPressEvent and not by the dialog's
    // default button.
    BtnOk->setAutoDefault(false);
    BtnOk->setFocusPolicy(Qt::StrongFocus);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        // FieldsAccept runs first, so a field that refuses its value stops the close before Check
        // ever sees the values.
        if (FieldsAccept() && Checked()) SetModalResult(platform::MRESULT_OK);
    });

    BtnOdustani = new QPushButton("Odustani", this);
    platform::SetCompoundFont(BtnOdustani, "8.MS Sans Serif");
    BtnOdustani->setAutoDefault(false);
    BtnOdustani->setFocusPolicy(Qt::StrongFocus);
    connect(BtnOdustani, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
}

bool TDlgEdt::AddCtrl(const std::string& name, const rt::Value& value, const rt::Value& source,
                      const std::string& caption, const std::string& tooltip,
                      const std::string& picture, FieldCheck when, FieldCheck valid) {
    Row row;
    row.name = name;
    row.value = value;
    // With no source, the value's kind letter picks the editor: a 'D' value gets a date picker,
    // and any kind other than C, N, D or L adds no row.
    if (source.IsNil()) {
        switch (value.Kind()) {
            case 'C': row.kind = Kind::Text; break;
            case 'N': row.kind = Kind::Number; break;
            case 'D': row.kind = Kind::Date; break;
            case 'L': row.kind = Kind::Logical; break;
            default: return false;
        }
    } else if (source.IsArray()) {
        row.kind = Kind::ArrayList;
    } else if (source.IsObject() && source.Obj() &&
               rt::Upper(source.Obj()->ClassName()) == "TQUERY" && source.As<TQuery>()) {
        row.kind = Kind::QueryList;
    } else {
        return false;
    }

    // An empty caption falls back to the name, and an empty tooltip falls back to the caption.
    const std::string cap = caption.empty() ? name : caption;
    const std::string tip = tooltip.empty() ? cap : tooltip;

    row.label = new QLabel(QString::fromStdString(cap + (valid ? " *" : "")), Panel);
    platform::SetCompoundFont(row.label, kLabelFont);
    platform::SetForeground(row.label, platform::CLR_DARKRED);
    platform::SetBackground(row.label, platform::CLR_PALEGRAY);
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.label->resize(100, 20);

    // Both entry fields take the picture and the checks alike.
    auto entry = [&](auto* f) {
        f->resize(100, 20);
        if (!picture.empty()) f->Picture = picture;
        if (when) f->When = when;
        if (valid) f->Valid = valid;
        return f;
    };
    QWidget* ed = nullptr;
    switch (row.kind) {
        case Kind::Text: {
            auto* f = entry(new TEditString(Panel));
            // The field's length is the starting text's length, e.g. "abc" gives 3, and Create
            // sizes the field from it.
            f->Length = long(rt::Len(value.Text()));
            ed = f;
            break;
        }
        case Kind::Number: ed = entry(new TEditNumber(Panel)); break;
        case Kind::Date: {
            auto* f = new TDatePicker(Panel);
            f->resize(80, 20);
            ed = f;
            break;
        }
        case Kind::Logical: {
            auto* f = new QCheckBox(Panel);
            f->resize(20, 20);
            ed = f;
            break;
        }
        case Kind::ArrayList: {
            auto* f = new TArListBox(Panel);
            f->resize(100, 20);
            f->Data = source;
            ed = f;
            break;
        }
        case Kind::QueryList: {
            auto* f = new TDsListBox(Panel);
            f->resize(100, 20);
            auto q = source.As<TQuery>();
            // The list gets the query's text and its current data in its own query object.
            f->SetNoIVar("Query", rt::Value(q->Query));
            f->Qry->SetData(q->GetData());
            ed = f;
            break;
        }
    }
    platform::SetCompoundFont(ed, kEditorFont);
    platform::SetToolTipText(ed, tip);
    // Every editor is made focusable so the tab chain that Create builds reaches each row.
    if (ed->focusPolicy() == Qt::NoFocus) ed->setFocusPolicy(Qt::StrongFocus);
    row.editor = ed;
    // The row is copied with its pointers; the label and editor belong to Panel as their Qt
    // parent.
    Items.push_back(row);
    return true;
}

TDlgEdt* TDlgEdt::Create() {
    setWindowTitle(QString::fromStdString(Title));
    const int n = int(Items.size());
    // Each row takes 24 pixels of panel height.
    const int H = 24 * n;
    long M = 0;
    // The loop below overwrites w for every row, so the stored character width is the last
    // editor's.
    int w = QFontMetrics(platform::FontOf(kEditorFont)).averageCharWidth();
    std::vector<QSize> sizes;
    for (const Row& row : Items) {
        QWidget* ed = row.editor;
        w = QFontMetrics(ed->font()).averageCharWidth();
        long L = 1;   // width in characters
        int pad = 0;  // pixels beside the text
        switch (row.kind) {
            case Kind::Logical: break;
            case Kind::Date:
                static_cast<TDatePicker*>(ed)->Create();
                L = 10;
                pad = 24;
                break;
            case Kind::ArrayList:
            case Kind::QueryList: {
                auto* f = static_cast<TArListBox*>(ed);
                f->SetData();  // filled first: the width follows the longest entry
                L = f->GetMaxLength();
                pad = 24;
                break;
            }
            case Kind::Text: {
                auto* f = static_cast<TEditString*>(ed);
                f->Create();
                L = f->Length;
                pad = 8;
                break;
            }
            case Kind::Number: {
                auto* f = static_cast<TEditNumber*>(ed);
                f->Create();
                L = long(rt::Len(f->Picture));
                pad = 8;
                break;
            }
        }
        // A logical row keeps its 20x20 box; the others are L characters plus padding, e.g. a date
        // at 7 px per character is 10*7+24 = 94.
        sizes.push_back(row.kind == Kind::Logical ? ed->size() : QSize(int(L) * w + pad, 20));
        SetEditorValue(row);
        M = std::max(M, L);
    }
    // The editor column is at least 30 characters wide. With w = 7 and three rows, W = 120+210+4 =
    // 334 and the window is 354 by 148.
    M = std::max(M, 30L);
    charWidth_ = w;
    const int W = 120 + int(M) * w + 4;
    windowSize_ = QSize(W + 20, H + 76);

    // Size first: bottom-left placement needs the final heights.
    SetDrawingAreaSize(windowSize_ - kFrame);
    platform::SetPosAndSize(Panel, {8, 32}, {W, H + 4});
    for (int i = 1; i <= n; ++i) {
        const Row& row = Items[std::size_t(i - 1)];
        // y counts up from the panel's bottom: with n = 3, row 1 is at 52 and row 3 at 4, so row 1
        // shows on top.
        const int y = (n - i) * 24 + 4;
        platform::SetPosAndSize(row.label, {4, y}, {100, 20});
        // The lists' drop-down part is Qt's popup: the box is the 20-pixel entry part on the row.
        platform::SetPosAndSize(row.editor, {112, y}, sizes[std::size_t(i - 1)]);
    }
    // The buttons sit 4 pixels above the bottom edge, below the panel that starts at 32.
    platform::SetPosAndSize(BtnOk, {120, 4}, {92, 24});
    platform::SetPosAndSize(BtnOdustani, {252, 4}, {92, 24});
    if (!windowSize_.isEmpty()) platform::SetPos(this, pos_);

    // Tab goes through the rows in the order they were added, then to Ok, then to Odustani.
    QWidget* prev = nullptr;
    for (const Row& row : Items) {
        if (prev) setTabOrder(prev, row.editor);
        prev = row.editor;
    }
    if (prev) setTabOrder(prev, BtnOk);
    setTabOrder(BtnOk, BtnOdustani);
    return this;
}

bool TDlgEdt::FieldsAccept() {
    // A field of this dialog that refused its value when it was left blocks Ok, even though the
    // click took its focus away.
    if (TEditField* f = TEditField::Refusing(); f && isAncestorOf(f)) return false;
    auto* f = qobject_cast<TEditField*>(focusWidget());
    // Only the focused edit field, and only when it was entered and has a Valid check, is checked
    // again here.
    if (!f || !f->Entered() || !f->Valid) return true;
    // The guard keeps the focus call away from a field that was deleted while its check ran.
    QPointer<TEditField> field(f);
    const bool ok = f->Valid(f->Value(), f);
    if (!ok && field) field->setFocus();
    return ok;
}

bool TDlgEdt::Checked() {
    if (!Check) return true;
    // The values go into a fresh record, so Result stays unchanged until the dialog is confirmed.
    const std::shared_ptr<TType> values = TType::New();
    for (const Row& row : Items) values->SetNoIVar(row.name, EditorValue(row));
    QPointer<TDlgEdt> self(this);
    const int row = Check(*values);
    // If the check destroyed the dialog, nothing of it is touched and the close is refused.
    if (!self) return false;
    if (row <= 0) return true;
    // A row number past the last row leaves the form open with the focus where it was.
    if (QWidget* editor = Item(row)) {
        editor->setFocus();
        // A question the check asked hands the focus back to where it was when it closes.
        QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
    }
    return false;
}

QWidget* TDlgEdt::Item(int row) const {
    if (row <= 0 || row > int(Items.size())) return nullptr;
    return Items[std::size_t(row - 1)].editor;
}

rt::Value TDlgEdt::EditorValue(const Row& row) const {
    switch (row.kind) {
        case Kind::Text: return rt::Value(static_cast<TEditString*>(row.editor)->GetData());
        case Kind::Number: return rt::Value(static_cast<TEditNumber*>(row.editor)->GetData());
        case Kind::Date: return static_cast<TDatePicker*>(row.editor)->GetData();
        case Kind::Logical: return rt::Value(static_cast<QCheckBox*>(row.editor)->isChecked());
        case Kind::ArrayList:
        case Kind::QueryList: return static_cast<TArListBox*>(row.editor)->GetData();
    }
    return {};
}

void TDlgEdt::SetEditorValue(const Row& row) {
    switch (row.kind) {
        case Kind::Text: static_cast<TEditString*>(row.editor)->SetData(row.value); break;
        case Kind::Number: static_cast<TEditNumber*>(row.editor)->SetData(row.value); break;
        case Kind::Date: static_cast<TDatePicker*>(row.editor)->SetData(row.value); break;
        case Kind::Logical:
            static_cast<QCheckBox*>(row.editor)->setChecked(row.value.Bool());
            break;
        case Kind::ArrayList:
        case Kind::QueryList:
            static_cast<TArListBox*>(row.editor)->SetData(row.value, false);
            break;
    }
}

bool TDlgEdt::ShowModal(int focusRow) {
    // With no rows, Item(1) is null and the dialog picks its own focus.
    if (focusRow <= 0 || focusRow > int(Items.size())) focusRow = 1;
    if (platform::Dialog::ShowModal(Item(focusRow)) != platform::MRESULT_OK) return false;
    // Result is filled only on Ok; a name added twice keeps the later row's value.
    for (const Row& row : Items) Result->SetNoIVar(row.name, EditorValue(row));
    return true;
}

void TDlgEdt::OnKey(int key) {
    if (key == platform::K_ESC) SetModalResult(platform::MRESULT_CANCEL);
}

void TDlgEdt::keyPressEvent(QKeyEvent* e) {
    // Enter confirms nothing by itself: it presses the focused button; Esc cancels.
    if (EnterOnFocused(e)) return;
    const platform::KeyCode k = platform::KeyCodeOf(*e);
    // Character keys reach OnKey as 0, so only non-character codes such as Esc act there.
    OnKey(k.isChar ? 0 : k.code);
    // The event is accepted so it does not travel on to the owner window.
    e->accept();
}

}  // namespace vido
