#pragma once
// The cashier's word on which receipt the fiscal device finished (its total and payment on the
// paper), asked only where the device's figures and the note leave a choice. Each line of the
// receipt is named once, with its amount and the running total; each beginning the device can have
// printed has its own button on the row of its last line ("Nista" above them). A wrong answer
// prints a receipt twice or stores an unprinted one, so nothing is chosen by default: Enter alone
// chooses nothing, and Esc (or closing the window) leaves the decision for later.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "vido/sale/beginnings.h"

class QPushButton;

namespace vido {

class TPrintedChoice : public platform::Dialog {
    Q_OBJECT
public:
    // header: what is known (the receipt, the device's amount); the question follows the lines.
    TPrintedChoice(QWidget* owner, const std::string& header,
                   const std::vector<BeginningLine>& lines,
                   const std::vector<NotePrinted>& choices);

    // The chosen beginning's index in choices; nothing when the dialog was left unanswered.
    std::optional<std::size_t> Chosen() const { return chosen_; }

    // The caption of a beginning's button ("Nista", "Stavka 1", "Stavke 1-3").
    static std::string Caption(const NotePrinted& b);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPushButton* Choice(std::size_t index, const NotePrinted& b);

    std::optional<std::size_t> chosen_;
};

// Shows the question over owner; the chosen beginning, or nothing.
std::optional<NotePrinted> ChoosePrinted(QWidget* owner, const std::string& header,
                                         const std::vector<BeginningLine>& lines,
                                         const std::vector<NotePrinted>& choices);

// The question's own words, for those who look for it.
extern const char* const kPrintedQuestion;

}  // namespace vido
