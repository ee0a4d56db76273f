#include "vido/controls/tdslistbox.h"

#include <QLineEdit>
#include <QString>

#include "relata/pgquery.h"
#include "relata/tresult.h"
#include "runtime/text.h"

namespace vido {

TDsListBox::TDsListBox(QWidget* parent, QPoint pos, QSize size) : TArListBox(parent, pos, size) {
    setEditable(true);  // typed text is no value of the list
    setInsertPolicy(QComboBox::NoInsert);
    // A name longer than the box shows its start, also when the focus selects it.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { ShowStart(); });
}

void TDsListBox::ShowStart() {
    QLineEdit* e = lineEdit();
    if (!e) return;
    const int n = int(e->text().size());
    if (e->hasSelectedText() && e->selectedText().size() == n) e->setSelection(n, -n);
    else e->setCursorPosition(0);
}

void TDsListBox::focusInEvent(QFocusEvent* e) {
    TArListBox::focusInEvent(e);  // the entry part selects its text, the cursor at its end
    ShowStart();
}

void TDsListBox::Destroy() {
    Qry.reset();
    ItemSelected = nullptr;
    TArListBox::Destroy();
}

rt::Value TDsListBox::GetNoIVar(std::string_view name) const {
    if (!Qry) return {};
    if (rt::EqualsNoCase(name, "query")) return rt::Value(Qry->Query);
    return Qry->GetNoIVar(name);
}

void TDsListBox::SetNoIVar(std::string_view name, const rt::Value& value) {
    if (!Qry) return;
    if (rt::EqualsNoCase(name, "query"))
        Qry->Query = value.IsText() ? value.Text() : value.ToText();
    else Qry->SetNoIVar(name, value);
}

void TDsListBox::Fill() {
    Data = rt::Value::NewArray();
    clear();
    if (!Qry) return;
    auto res = relata::PGUSE(nullptr, rt::Value(Qry));
    if (!res) return;  // the statement did not reach the server: an empty list
    res->GoTop();
    while (res->Exist() && !res->Eof()) {
        const rt::Value first = res->Get(1L);
        const std::string text = rt::AllTrim(first.IsText() ? first.Text() : first.ToText());
        addItem(QString::fromStdString(text));
        rt::Value extras = rt::Value::NewArray();
        for (long c = 3; c <= res->cols; ++c) extras.Push(res->Get(c));
        Data.Push(rt::Value::List(
            {rt::Value(text), res->cols >= 2 ? res->Get(2L) : rt::Value(), extras}));
        res->Skip(1);
    }
    relata::PGCLOSE(res);
    FitPopup();
}

rt::Value TDsListBox::GetExtra(long n) const {
    if (Item <= 0 || n <= 0 || std::size_t(Item) > Data.Size()) return {};
    const rt::Value extras = Data[std::size_t(Item)][3];
    if (!extras.IsArray() || std::size_t(n) > extras.Size()) return {};
    return extras[std::size_t(n)];
}

}  // namespace vido
