/*
 * Keeps a combo box in step with Data, an array of {text, key} entries. Fill shows each entry's
 * text, SetData picks an entry by key, and GetData reads the chosen key back. Item counts Data
 * from 1, while the combo's index counts from 0, so entry i sits at index i - 1.
 */
#include "vido/controls/tarlistbox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QString>
#include <QStyle>

#include "platform/gui/geometry.h"
#include "runtime/text.h"

namespace vido {

namespace {
// Gives part pos (1-based) of an array entry. A non-array entry gives NIL for every part.
rt::Value EntryPart(const rt::Value& entry, std::size_t pos) {
    return entry.IsArray() ? entry[pos] : rt::Value();
}
}  // namespace

TArListBox::TArListBox(QWidget* parent, QPoint pos, QSize size) : QComboBox(parent) {
    setEditable(false);  // a drop-down list: the entry part only shows the chosen text
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(10);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Index -1 (nothing chosen) maps to Item 0, and index 0 maps to entry 1.
        Item = index >= 0 ? index + 1 : 0;
        if (ItemSelected) ItemSelected(this);
    });
}

void TArListBox::Destroy() {
    Data = rt::Value::NewArray();
    Item = 0;
    deleteLater();
}

void TArListBox::Fill() {
    clear();
    const std::size_t n = Data.IsArray() ? Data.Size() : 0;
    for (std::size_t i = 1; i <= n; ++i)
        addItem(QString::fromStdString(EntryPart(Data[i], 1).ToText()));
    FitPopup();
}

void TArListBox::FitPopup() {
    const QFontMetrics fm(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // The item's own margins, the frame and a scroll bar a long list shows.
    const int room = widest + 4 * fm.averageCharWidth() +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    view()->setMinimumWidth(std::max(room, width()));
}

void TArListBox::SetData(const rt::Value& key, bool fill) {
    if (fill) Fill();
    const std::size_t n = Data.IsArray() ? Data.Size() : 0;
    Item = 0;
    if (!key.IsNil()) {
        // With duplicate keys, the first matching entry wins.
        for (std::size_t i = 1; i <= n; ++i)
            if (EntryPart(Data[i], 2) == key) {
                Item = int(i);
                break;
            }
    } else if (n > 0) {
        Item = 1;
    }
    // With fill false the combo may hold fewer items than Data; a found Item past count() then
    // stays set, but the display does not move.
    if (Item > 0 && Item <= count()) setCurrentIndex(Item - 1);
}

rt::Value TArListBox::GetData() const {
    // Item 0, or an Item past Data's end, gives NIL.
    if (Item <= 0 || !Data.IsArray() || std::size_t(Item) > Data.Size()) return {};
    return EntryPart(Data[std::size_t(Item)], 2);
}

long TArListBox::GetMaxLength() const {
    long m = 0;
    const std::size_t n = Data.IsArray() ? Data.Size() : 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const rt::Value t = EntryPart(Data[i], 1);
        // Measures each entry's text part, converted to text when it is not one. A non-array Data
        // gives 0.
        m = std::max(m, long(rt::Len(t.IsText() ? t.Text() : t.ToText())));
    }
    return m;
}

}  // namespace vido
