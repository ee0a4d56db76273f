/*
 * Replaces the current UI host for its lifetime and restores the previous one afterwards; boxes
 * and wait-pointer changes are only recorded, and Take joins the boxes into one string.
 */
#include "tests/support/messagerecorder.h"

namespace vt {

MessageRecorder::MessageRecorder() : previous_(rt::InstallUiHost(this)) {}
MessageRecorder::~MessageRecorder() { rt::InstallUiHost(previous_); }

void MessageRecorder::MsgBox(const std::string& text, const std::string& title) {
    messages_.push_back({title, text});
    if (onShow) onShow(messages_.back());
}

void MessageRecorder::WaitPointer(bool on) { pointer_.push_back(on); }

std::string MessageRecorder::Take() {
    std::string out;
    for (const auto& m : messages_) out += (out.empty() ? "" : " || ") + m.title + " | " + m.text;
    Clear();
    return out;
}

}  // namespace vt
