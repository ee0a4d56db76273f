/*
 * Turns uncaught failures into one error-log entry and, for exceptions, a message box before the
 * process ends. Exceptions escaping an event handler arrive through Application::notify, and
 * others arrive through the terminate handler. Fatal signals go to OnFatalSignal, which writes its
 * entry with plain writes into fixed buffers instead of the Qt and string code ReportError uses.
 * InstallErrorHandler must run first: it fills the shared HandlerState and those buffers, then
 * registers both handlers.
 */
#include "platform/error/errorhandler.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <typeinfo>

#include "platform/gui/msgbox.h"
#include "runtime/errorlog.h"

namespace platform {

namespace {

struct HandlerState {
    std::string logFile;
    std::function<std::string()> user;
    std::function<void()> end;
    bool reporting = false;
};

HandlerState& State() {
    static HandlerState state;
    return state;
}

// Copies for the signal handler, which may neither allocate nor lock.
char gLogFile[4096];
// Both buffers are filled once by InstallErrorHandler and truncated to 4095 and 127 characters;
// while gLogFile is empty, the signal handler writes no entry.
char gOsUser[128];

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::string OsUser() {
    const char* u = std::getenv("USER");
    if (!u || !*u) u = std::getenv("LOGNAME");
    return u ? u : "";
}

// Gives the OS user, then " / " and the program's user when the callback returns a non-empty one:
// "u1 / u2", or either part alone with no dangling separator.
std::string UserText() {
    std::string text = OsUser();
    if (State().user) {
        const std::string own = State().user();
        if (!own.empty()) text += (text.empty() ? "" : " / ") + own;
    }
    return text;
}

std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? d.get() : name;
}

// The text and the type of the exception being handled.
std::string CurrentError() {
    // Rethrows the active exception to classify it, so it may only run while one is being handled.
    // A std::exception gives its dynamic type and what(); anything else gives its type name or a
    // fixed text.
    try {
        throw;
    } catch (const std::exception& e) {
        return Demangled(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        const std::type_info* t = abi::__cxa_current_exception_type();
        return t ? Demangled(t->name()) : "nepoznata greska";
    }
}

std::string Where(QObject* receiver, QEvent* event) {
    // The C++ class, not Qt's: a screen without its own meta-object still names itself.
    std::string where = "?";
    if (receiver) {
        const QObject& r = *receiver;
        where = Demangled(typeid(r).name());
    }
    if (receiver && !receiver->objectName().isEmpty())
        where += " \"" + receiver->objectName().toStdString() + "\"";
    if (event) where += ", dogadjaj " + std::to_string(int(event->type()));
    return where;
}

// Opens and closes the file for each entry, so each entry is written out before the program ends;
// an unset path or a failed open drops the entry silently.
void Append(const std::string& entry) {
    QFile f(QString::fromStdString(State().logFile));
    if (State().logFile.empty() || !f.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    f.write(entry.data(), qint64(entry.size()));
}

// Signal-safe output: plain writes of texts and numbers.
void Put(int fd, const char* s) {
    std::size_t n = std::strlen(s);
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= std::size_t(w);
    }
}

// Writes digits backwards from the end of buf and zero-pads to width: v=5 with width=2 gives "05",
// and v=0 still gives "0" because the loop body runs once.
void PutNumber(int fd, long v, int width) {
    char buf[24];
    int i = sizeof buf - 1;
    buf[i] = 0;
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while ((v > 0 || sizeof buf - 1 - std::size_t(i) < std::size_t(width)) && i > 0);
    Put(fd, buf + i);
}

// Date and time (UTC) without the C library's locks.
void PutStamp(int fd) {
    // Builds a civil date from epoch seconds by counting days from 0000-03-01 in 400-year eras of
    // 146097 days, so leap days fall at the end of each year. For t=0: days=719468, era=4,
    // doe=135080, yoe=369, doy=306, mp=10, hence d=1, m=1, y=1970.
    const long t = long(std::time(nullptr));
    long days = t / 86400, secs = t % 86400;
    days += 719468;  // days from 0000-03-01 to 1970-01-01
    const long era = days / 146097, doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    const long parts[] = {d, m, y, secs / 3600, secs / 60 % 60, secs % 60};
    const int widths[] = {2, 2, 4, 2, 2, 2};
    const char* after[] = {".", ".", " ", ":", ":", " UTC"};
    for (int i = 0; i < 6; ++i) {
        PutNumber(fd, parts[i], widths[i]);
        Put(fd, after[i]);
    }
}

void OnFatalSignal(int sig) {
    const int fd = gLogFile[0] ? ::open(gLogFile, O_WRONLY | O_APPEND | O_CREAT, 0600) : -1;
    if (fd >= 0) {
        Put(fd, "----\nVreme: ");
        PutStamp(fd);
        Put(fd, "\nKorisnik: ");
        Put(fd, gOsUser);
        Put(fd, "\nGreska: signal ");
        PutNumber(fd, sig, 1);
        const char* name = sigabbrev_np(sig);
        Put(fd, " (SIG");
        Put(fd, name ? name : "?");
        Put(fd, ")\nMesto: program\nBacktrace:\n");
        void* frames[64];
        ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), fd);
        ::close(fd);
    }
    // Puts the default action back and re-raises, so once the entry is written the process still
    // ends the way that signal normally ends it.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void OnTerminate() {
    const std::string error =
        std::current_exception() ? CurrentError() : std::string("program je prekinut");
    // std::abort raises SIGABRT; with its default action restored, OnFatalSignal does not log the
    // same failure a second time.
    std::signal(SIGABRT, SIG_DFL);  // logged here already
    ReportError(error, "van obrade dogadjaja");
    std::abort();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportError(CurrentError(), Where(receiver, event));
    }
    return false;
}

// The signal handler's buffers are filled before any handler is registered, so a signal arriving
// right after installation already finds them.
void InstallErrorHandler(const std::string& logFile, std::function<std::string()> user) {
    State().logFile = logFile;
    State().user = std::move(user);
    // One log: the technical text behind a short message goes to the same file.
    rt::SetErrorLogPath(logFile);
    std::snprintf(gLogFile, sizeof gLogFile, "%s", logFile.c_str());
    std::snprintf(gOsUser, sizeof gOsUser, "%s", OsUser().c_str());
    void* warm[1];
    ::backtrace(warm, 1);  // loads the unwinder now, not inside a signal handler
    std::set_terminate(OnTerminate);
    for (int sig : kFatalSignals) std::signal(sig, OnFatalSignal);
}

void SetErrorEnd(std::function<void()> end) { State().end = std::move(end); }

// backtrace_symbols returns a single malloc'd block, released by one free. Frame 0, Backtrace
// itself, is skipped, and a null result gives an empty text.
std::string Backtrace() {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> names(::backtrace_symbols(frames, n), std::free);
    std::string text;
    for (int i = 1; names && i < n; ++i) text += std::string(names.get()[i]) + "\n";
    return text;
}

std::string ErrorLogEntry(const std::string& error, const std::string& where,
                          const std::string& user, const std::string& backtrace) {
    const std::string stamp =
        QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm:ss").toStdString();
    return "----\nVreme: " + stamp + "\nKorisnik: " + user + "\nGreska: " + error +
           "\nMesto: " + where + "\nBacktrace:\n" + backtrace;
}

// reporting makes nested calls only log and return with the flag restored, such as an exception
// thrown by an event that the box's own loop delivers. The outer report then still finishes and
// ends the program.
void ReportError(const std::string& error, const std::string& where) {
    HandlerState& s = State();
    const bool again = s.reporting;
    s.reporting = true;
    Append(ErrorLogEntry(error, where, UserText(), Backtrace()));
    // An error while the box of another is up is only logged.
    if (!again && QApplication::instance())
        MsgBox(error + "\r\nMesto: " + where + "\r\nProgram ce biti zatvoren.", "Greska");
    s.reporting = again;
    if (again) return;
    if (s.end) s.end();
    else std::_Exit(1);
}

}  // namespace platform
