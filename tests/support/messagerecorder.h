#pragma once
// Records what the library shows instead of showing it, so tests can assert the exact text.

#include <functional>
#include <string>
#include <vector>

#include "runtime/ui.h"

namespace vt {

struct ShownMessage {
    std::string title;
    std::string text;
};

class MessageRecorder : public rt::UiHost {
public:
    MessageRecorder();            // installs itself
    ~MessageRecorder() override;  // puts the previous host back

    void MsgBox(const std::string& text, const std::string& title) override;
    void WaitPointer(bool on) override;

    const std::vector<ShownMessage>& Messages() const { return messages_; }
    const std::vector<bool>& Pointer() const { return pointer_; }
    void Clear() {
        messages_.clear();
        pointer_.clear();
    }
    // "title | text" of the boxes shown since the last Clear, joined by " || "; clears.
    std::string Take();
    // Called while a box is "shown" (e.g. to read lPgReady at that moment).
    std::function<void(const ShownMessage&)> onShow;

private:
    rt::UiHost* previous_;
    std::vector<ShownMessage> messages_;
    std::vector<bool> pointer_;
};

}  // namespace vt
