/*
 * The two cursor functions work on system cursor numbers only. LOADCURSOR checks the number and
 * returns it as the handle. SETCURSOR records the handle in one process-wide atomic and switches
 * the runtime's wait pointer.
 */
#include "relata/cursor.h"

#include <atomic>
#include <charconv>

#include "runtime/ui.h"

namespace relata {

namespace {

constexpr long kArrow = 32512;
constexpr long kIBeam = 32513;
constexpr long kWait = 32514;
constexpr long kCross = 32515;
constexpr long kAppStarting = 32650;

std::atomic<long> g_current{0};

// Five numbers are accepted; every other number is treated as not a cursor.
bool IsSystemCursor(long id) {
    return id == kArrow || id == kIBeam || id == kWait || id == kCross || id == kAppStarting;
}

}  // namespace

long LOADCURSOR(long hInstance, const rt::Value& cursorName) {
    if (hInstance != 0) return 0;
    long id = 0;
    if (cursorName.IsNumber()) {
        id = long(cursorName.Int());
    } else if (cursorName.IsText() && cursorName.Text().size() > 1 && cursorName.Text()[0] == '#') {
        const std::string& t = cursorName.Text();
        // The text after '#' must be entirely digits: "#32514" gives 32514, while "#32514x" or "#"
        // gives 0.
        auto [end, ec] = std::from_chars(t.data() + 1, t.data() + t.size(), id);
        if (ec != std::errc() || end != t.data() + t.size()) id = 0;
    }
    return IsSystemCursor(id) ? id : 0;
}

long SETCURSOR(long hCursor) {
    // Any handle is stored without being checked, so the next call returns it as the previous
    // cursor.
    const long previous = g_current.exchange(hCursor);
    rt::WaitPointer(hCursor == kWait || hCursor == kAppStarting);
    return previous;
}

}  // namespace relata
