#pragma once
// The calculator's arithmetic, as an adding machine with a paper tape: a running total,
// the entry being typed and one pending operator, applied strictly left to right. Keys
// come in as the program's key codes; each leaves the display text and the tape lines it
// wrote for the window to show.

#include <string>
#include <vector>

namespace vido {

class CalcEngine {
public:
    enum class Outcome {
        None,    // the key matched nothing
        Acted,   // the display (and perhaps the tape) changed
        Finish,  // F12: hand the entry's value to the target and end
    };

    // One key; isChar tells a typed character from a special key of the same number.
    Outcome Key(int code, bool isChar);

    double Total() const { return total_; }
    const std::string& Entry() const { return entry_; }
    char Pending() const { return pending_; }
    int Decimals() const { return decimals_; }
    const std::string& Picture() const;
    const std::string& Display() const { return display_; }
    // The entry read as a number (what F12 hands over).
    double EntryValue() const { return ReadEntry(entry_); }

    // The tape lines written by the last key, without line ends; the window appends them.
    const std::vector<std::string>& TapeLines() const { return tape_; }

    // Leading blanks skipped, then an optional minus, digits and at most one point; an
    // empty entry, or one that is only a point, reads as 0.
    static double ReadEntry(const std::string& entry);

private:
    void Show(const std::string& text) { display_ = text; }
    void Apply();
    void Operator(char op);
    void Equals();

    double total_ = 0;
    std::string entry_;
    char pending_ = 'Z';  // none
    int decimals_ = 2;
    std::string display_;
    std::vector<std::string> tape_;
};

}  // namespace vido
