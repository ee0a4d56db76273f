#pragma once
// Drop-down list over an array of entries {text, key}: screens select and read keys, the
// user sees the texts. ItemSelected runs only on a choice made by the user, after Item
// (and so GetData) already holds it. Lists filled another way derive and override Fill.

#include <QComboBox>

#include <functional>

#include "runtime/value.h"

namespace vido {

using ListSelected = std::function<void(QComboBox* list)>;

class TArListBox : public QComboBox {
    Q_OBJECT
public:
    explicit TArListBox(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});

    rt::Value Data = rt::Value::NewArray();  // {text, key} entries
    int Item = 0;                            // chosen entry (1-based), 0 none
    ListSelected ItemSelected = [](QComboBox*) {};

    TArListBox* Create() { return this; }
    void Destroy();
    // Refills (unless fill is false) and chooses the first entry with that key; a NIL key
    // chooses the first entry. An unknown key leaves no entry chosen, the display as it was.
    void SetData(const rt::Value& key = {}, bool fill = true);
    rt::Value GetData() const;
    long GetMaxLength() const;

protected:
    // Shows the entries of Data.
    virtual void Fill();
    // The drop-down part wide enough for the longest entry, however narrow the box.
    void FitPopup();
};

}  // namespace vido
