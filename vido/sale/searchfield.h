#pragma once
// The article search field of the sale window and the stock check: hands every key to its
// window before its own handling; the focus background while it has the input focus, the
// entry fields' usual one otherwise.

#include <QLineEdit>

#include <functional>

namespace vido {

class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent);
    std::function<bool(int key)> KeyClick;  // true: the key was used up

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace vido
