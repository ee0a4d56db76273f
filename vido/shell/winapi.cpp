/*
 * Emulates a small set of Windows window calls over Qt widgets. A widget gets a numeric handle on
 * first request, stored both as a widget property and in a map from handle to QPointer, so lookups
 * can drop handles whose widget is gone. The upper-case calls act on widgets by handle, and the
 * API-prefixed wrappers adapt their arguments and results, such as the 16-byte rectangle buffer.
 * Messages other than set-text, close and system close do nothing and return 0.
 */
#include "vido/shell/winapi.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <map>

#include "platform/gui/geometry.h"
#include "runtime/text.h"

namespace vido {

namespace {

constexpr const char* kHandleProperty = "vidoWindowHandle";

std::map<long, QPointer<QWidget>>& Handles() {
    static std::map<long, QPointer<QWidget>> handles;
    return handles;
}

// Writes v as four bytes, least significant first; GetInt reads them back in the same order, so
// negative coordinates survive the round trip.
void PutInt(std::string& buffer, std::size_t at, int v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) buffer[at + i] = char((u >> (8 * i)) & 0xFF);
}

int GetInt(const std::string& buffer, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(buffer[at + i]);
    return static_cast<int>(u);
}

}  // namespace

long WindowHandle(QWidget* w) {
    if (!w) return 0;
    bool ok = false;
    long h = w->property(kHandleProperty).toLongLong(&ok);
    if (ok && h) return h;
    // Handles start above 0x20000 and step by 4, so the first is 0x20004 and none is 0; the stored
    // property makes repeated calls return the same handle.
    static long next = 0x20000;
    h = (next += 4);
    w->setProperty(kHandleProperty, qlonglong(h));
    Handles()[h] = w;
    return h;
}

QWidget* WindowOf(long handle) {
    auto& handles = Handles();
    auto it = handles.find(handle);
    if (it == handles.end()) return nullptr;
    // A destroyed widget leaves a null QPointer; its entry is erased, so that handle answers
    // nullptr from then on.
    if (!it->second) {
        handles.erase(it);
        return nullptr;
    }
    return it->second;
}

long FINDWINDOWA(const std::optional<std::string>& className,
                 const std::optional<std::string>& title) {
    if (!qApp) return 0;
    // The first top-level widget that matches every given filter wins; an absent filter matches
    // anything, and without an application the result is 0.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (className && WindowClass(w) != *className) continue;
        if (title && w->windowTitle().toStdString() != *title) continue;
        return WindowHandle(w);
    }
    return 0;
}

long SETPARENT(long child, long newParent) {
    QWidget* c = WindowOf(child);
    QWidget* p = newParent ? WindowOf(newParent) : nullptr;
    // Returns 0 when the child is unknown, when the new parent is a nonzero handle that is neither
    // known nor kDesktopHandle, or when the child would become its own parent; 0 or kDesktopHandle
    // makes the child a top-level window.
    if (!c || (newParent && newParent != kDesktopHandle && !p) || c == p) return 0;
    // The previous parent is taken before reparenting: kDesktopHandle for a window, else the old
    // parent's handle, created if it had none.
    long previous = c->isWindow() ? kDesktopHandle : WindowHandle(c->parentWidget());
    bool visible = c->isVisible();
    if (p) c->setParent(p, Qt::Widget);
    else c->setParent(nullptr, Qt::Window);
    // setParent hides the widget, so a widget that was visible before is shown again.
    if (visible) c->show();
    return previous;
}

long SENDMESSAGEA(long hwnd, unsigned msg, long wParam, const rt::Value& lParam) {
    QWidget* w = WindowOf(hwnd);
    if (!w) return 0;
    switch (msg) {
        // Only WM_SETTEXT reports success; the closing messages return 0 even when they close the
        // window.
        case WM_SETTEXT: w->setWindowTitle(QString::fromStdString(lParam.Text())); return 1;
        case WM_CLOSE: w->close(); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the system command are masked off before comparing with
            // SC_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) w->close();
            return 0;
        default: return 0;
    }
}

long SETFOREGROUNDWINDOW(long hwnd) {
    QWidget* w = WindowOf(hwnd);
    // Only top-level windows are raised and activated; a child widget's handle returns 0.
    if (!w || !w->isWindow()) return 0;
    w->raise();
    w->activateWindow();
    return 1;
}

long SETWINDOWPOS(long hwnd, long insertAfter, int x, int y, int width, int height,
                  unsigned flags) {
    QWidget* w = WindowOf(hwnd);
    if (!w) return 0;
    if (!(flags & SWP_NOSIZE)) w->resize(width, height);
    if (!(flags & SWP_NOMOVE)) w->move(x, y);
    if (!(flags & SWP_NOZORDER)) {
        // HWND_BOTTOM lowers the widget and any other insert-after value raises it, so only top
        // and bottom stacking are distinguished.
        if (insertAfter == HWND_BOTTOM) w->lower();
        else w->raise();
    }
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
    // Activation comes after any show or hide, and only for a visible top-level window when
    // SWP_NOACTIVATE is clear.
    if (!(flags & SWP_NOACTIVATE) && w->isWindow() && w->isVisible()) w->activateWindow();
    return 1;
}

long GETWINDOWRECT(long hwnd, std::string& buffer) {
    // The buffer is grown to 16 bytes even when the handle turns out unknown and 0 is returned.
    if (buffer.size() < 16) buffer.resize(16, '\0');
    QWidget* w = WindowOf(hwnd);
    if (!w) return 0;
    // Top-level windows report their frame geometry, title bar included; child widgets report
    // their own area mapped to screen coordinates.
    QRect r = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    PutInt(buffer, 0, r.x());
    PutInt(buffer, 4, r.y());
    // Right and bottom are the edges just past the widget, e.g. x 10 with width 100 gives right
    // 110.
    PutInt(buffer, 8, r.x() + r.width());
    PutInt(buffer, 12, r.y() + r.height());
    return 1;
}

// Returns 0 for any flags and performs no action.
long EXITWINDOWSEX(unsigned, unsigned) { return 0; }

QWidget* APIFINDCHILD(QWidget* parent, const std::string& className) {
    if (!parent) return nullptr;
    const std::string wanted = rt::Upper(className);
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && rt::Upper(WindowClass(w)) == wanted) return w;
    }
    return nullptr;
}

long APIFINDWINDOW(const std::optional<std::string>& className,
                   const std::optional<std::string>& title) {
    return FINDWINDOWA(className, title);
}

std::array<int, 4> APIGETWINDOWRECT(long hwnd) {
    // An unknown handle leaves the zero-filled buffer, so the result is all zeros.
    std::string buffer(16, '\0');
    GETWINDOWRECT(hwnd, buffer);
    return {GetInt(buffer, 0), GetInt(buffer, 4), GetInt(buffer, 8), GetInt(buffer, 12)};
}

std::array<int, 2> APIGETWINDOWPOS(long hwnd) {
    auto r = APIGETWINDOWRECT(hwnd);
    // The pair is the left edge and the bottom edge: a rectangle of 10, 20, 110, 220 gives {10,
    // 220}.
    return {r[0], r[3]};
}

std::array<int, 2> APIGETWINDOWSIZE(long hwnd) {
    auto r = APIGETWINDOWRECT(hwnd);
    return {r[2] - r[0], r[3] - r[1]};
}

long APISETWINDOWPOS(long hwnd, int x, int y, int width, int height, long insertAfter,
                     unsigned flags) {
    // y is measured from the desktop's bottom edge to the window's bottom edge: a desktop height
    // of 1080, y 100 and height 200 give a top of 780.
    int top = platform::DesktopSize().height() - (y + height);
    return SETWINDOWPOS(hwnd, insertAfter, x, top, width, height, flags);
}

long APISETPARENT(long child, long newParent) { return SETPARENT(child, newParent); }

long APISETWINDOWTITLE(long hwnd, const std::string& title) {
    return SENDMESSAGEA(hwnd, WM_SETTEXT, 0, rt::Value(title));
}

long APIDESTROYWINDOW(long hwnd) {
    // Closing goes through WM_SYSCOMMAND with SC_CLOSE, so the result is 0 whether or not a window
    // was closed.
    return SENDMESSAGEA(hwnd, WM_SYSCOMMAND, SC_CLOSE, rt::Value(0));
}

long APISENDMESSAGE(long hwnd, unsigned msg, long wParam, const rt::Value& lParam) {
    return SENDMESSAGEA(hwnd, msg, wParam, lParam);
}

long APISETFOREGROUNDWINDOW(long hwnd) { return SETFOREGROUNDWINDOW(hwnd); }

long ExitWindowsFlags(const std::string& mode) {
    // The mode is trimmed and upper-cased, so " reboot " maps to 2; any unknown mode gives -1.
    std::string m = rt::Upper(rt::AllTrim(mode));
    if (m == "LOGOFF") return 0;
    if (m == "REBOOT") return 2;
    if (m == "POWEROFF") return 8;
    return -1;
}

long APIEXITWINDOWS(const std::string& mode) {
    long flags = ExitWindowsFlags(mode);
    if (flags < 0) return 0;  // an unknown mode asks for nothing
    return EXITWINDOWSEX(unsigned(flags), 0);
}

}  // namespace vido
