#pragma once
// The application-level services the screens expect of the platform: the desktop, the
// application window, the input focus, posting close/activate/paint to a window, a timer
// on the GUI thread, and the numbers of the events the program talks about.

#include <QPoint>
#include <QString>

#include <functional>
#include <string>

class QAbstractButton;
class QObject;
class QWidget;

namespace platform {

// Event codes.
constexpr int xbeM_Motion = 1048598;    // mouse moved; parameter: position in the part
constexpr int xbeP_Activate = 1048609;  // push button activated
constexpr int xbeP_Paint = 1048626;
constexpr int xbeP_Close = 1048632;
constexpr int xbeP_User = 134217728;               // user events; data-set change notice is +100
constexpr int xbeE_DataChanged = xbeP_User + 100;  // 134217828

// The desktop is represented by nullptr: a window created on the desktop has no parent.
inline QWidget* AppDesktop() { return nullptr; }

// The application's current main window (owner of boxes opened without one).
QWidget* AppWindow();
QWidget* SetAppWindow(QWidget* w);  // returns the previous one

// The widget that has the input focus; with an argument, gives it the focus (and
// activates its window) and returns the widget that had it.
QWidget* SetAppFocus();
QWidget* SetAppFocus(QWidget* w);

// Asynchronous requests, delivered by the event loop; a window destroyed meanwhile is
// skipped. Close as by the title bar's button (a dialog's ModalResult becomes 2),
// activate a push button as a click does, repaint a window.
void PostClose(QWidget* w);
void PostActivate(QAbstractButton* b);
void PostPaint(QWidget* w);

// A repeating timer on the GUI thread: every `hundredths` / 100 seconds runs the action.
// Returns its id (0 when hundredths <= 0: no timer). Stop with StopTimerEvent(id). The
// action runs while the event loop runs, modal loops included. When a context object is
// given, the timer ends with it.
int SetTimerEvent(int hundredths, std::function<void()> action, QObject* context = nullptr);
void StopTimerEvent(int id);

// Tip texts: the tooltip thread shows a part's "toolTipText". Stored as a dynamic
// property (not QWidget::toolTip, so Qt's own tooltips stay off).
void SetToolTipText(QWidget* w, const std::string& text);
std::string ToolTipText(const QWidget* w);

// Seconds since midnight with hundredths, as the platform's Seconds().
double Seconds();

}  // namespace platform
