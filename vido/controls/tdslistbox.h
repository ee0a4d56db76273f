#pragma once
// Drop-down list filled by a query on the default connection: column 1 (trimmed) is shown,
// column 2 is the key, columns 3 and on are the entry's extras. Members the class does not
// declare go to its query template: "Query" its text, other names its parameters.

#include <QComboBox>

#include <memory>
#include <string_view>

#include "runtime/value.h"
#include "vido/controls/tarlistbox.h"
#include "vido/data/tquery.h"

namespace vido {

// Data holds {text, key, extras} entries; choosing and reading keys is TArListBox's.
class TDsListBox : public TArListBox {
    Q_OBJECT
public:
    explicit TDsListBox(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});

    std::shared_ptr<TQuery> Qry = TQuery::New();

    TDsListBox* Create() { return this; }
    void Destroy();
    rt::Value GetNoIVar(std::string_view name) const;
    void SetNoIVar(std::string_view name, const rt::Value& value);
    // The n-th extra (column n + 2) of the chosen entry; NIL when there is none.
    rt::Value GetExtra(long n) const;

protected:
    // Runs the query anew (a failing query leaves the list empty).
    void Fill() override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // The entry part scrolled to the text's start.
    void ShowStart();
};

}  // namespace vido
