#pragma once
// Window functions of the Windows user library, answered for the program's own windows.
// A window handle is a plain number that our windows get on first use; a handle that is
// not one of ours (a foreign window) gets the failure answer Windows gives for an invalid
// handle. Shutting down or logging off the machine is not the program's business here:
// EXITWINDOWSEX and APIEXITWINDOWS always fail. GUI thread only.

#include <array>
#include <optional>
#include <string>

#include "platform/gui/windowclass.h"
#include "runtime/value.h"

class QWidget;

namespace vido {

// Handle of the desktop (the previous parent of a top-level window).
constexpr long kDesktopHandle = 0x10010;

// Handle of one of our windows (0 for none), and the window of a handle (nullptr when it
// is not ours or was destroyed).
long WindowHandle(QWidget* w);
QWidget* WindowOf(long handle);

// Class name a window or part answers to: the one given, else its Qt class name.
using platform::SetWindowClass;
using platform::WindowClass;

// The user-library calls. A nullopt argument places no condition.
long FINDWINDOWA(const std::optional<std::string>& className,
                 const std::optional<std::string>& title);
long SETPARENT(long child, long newParent);
long SENDMESSAGEA(long hwnd, unsigned msg, long wParam, const rt::Value& lParam);
long SETFOREGROUNDWINDOW(long hwnd);
long SETWINDOWPOS(long hwnd, long insertAfter, int x, int y, int width, int height, unsigned flags);
// Fills the 16-byte buffer with left, top, right, bottom (32-bit little-endian, screen
// coordinates, y downwards); nonzero on success.
long GETWINDOWRECT(long hwnd, std::string& buffer);
long EXITWINDOWSEX(unsigned flags, unsigned reason);

// Window messages the program sends.
constexpr unsigned WM_CLOSE = 16;
constexpr unsigned WM_SETTEXT = 12;
constexpr unsigned WM_SYSCOMMAND = 274;
constexpr long SC_CLOSE = 61536;

// SETWINDOWPOS flags and insert-after handles.
constexpr unsigned SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
                   SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
constexpr long HWND_TOP = 0, HWND_BOTTOM = 1;

// First direct child part whose class name equals cClassName, compared in upper case.
QWidget* APIFINDCHILD(QWidget* parent, const std::string& className);
// Our top-level window of that class and exactly that title; 0 when none.
long APIFINDWINDOW(const std::optional<std::string>& className,
                   const std::optional<std::string>& title);
// {left, top, right, bottom} in screen coordinates (y downwards); zeros for a foreign handle.
std::array<int, 4> APIGETWINDOWRECT(long hwnd);
// {left, bottom} and {width, height} of that rectangle.
std::array<int, 2> APIGETWINDOWPOS(long hwnd);
std::array<int, 2> APIGETWINDOWSIZE(long hwnd);
// Position in the program's coordinates (origin bottom-left of the desktop, y upwards).
long APISETWINDOWPOS(long hwnd, int x, int y, int width, int height, long insertAfter,
                     unsigned flags);
long APISETPARENT(long child, long newParent);
long APISETWINDOWTITLE(long hwnd, const std::string& title);
// Asks the window to close exactly as its close button does.
long APIDESTROYWINDOW(long hwnd);
long APISENDMESSAGE(long hwnd, unsigned msg, long wParam, const rt::Value& lParam);
long APISETFOREGROUNDWINDOW(long hwnd);
// "LOGOFF" (default), "REBOOT" or "POWEROFF", any case, blanks ignored. Always 0 here.
long APIEXITWINDOWS(const std::string& mode = "LOGOFF");
// The flags a mode selects (0 log off, 2 restart, 8 power off), -1 for an unknown mode.
long ExitWindowsFlags(const std::string& mode);

}  // namespace vido
