#pragma once
// The default error handler: an error that no part of the program catches is shown in a box
// titled "Greska" with its text and where it happened, appended to the error log (date,
// time, user, the error, a backtrace) and ends the program; what the program had already
// stored stays stored. A fatal signal is logged the same way, without the box: a process
// in that state can no longer be trusted to draw a window.

#include <QApplication>

#include <functional>
#include <string>

namespace platform {

// The program's application object: an exception out of an event handler goes to the
// handler instead of through the event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Entries go to logFile, which also becomes the runtime's error log (rt::ErrorLog); user,
// when given, names the program's logged-in user for the log. Also takes uncaught exceptions
// outside events and the fatal signals.
void InstallErrorHandler(const std::string& logFile, std::function<std::string()> user = {});

// Shows and logs one error, then ends the program.
void ReportError(const std::string& error, const std::string& where);

// What ends the program after a reported error: by default it leaves at once with exit
// code 1, since the state that failed cannot be trusted. Tests install their own.
void SetErrorEnd(std::function<void()> end);

// The log entry of one error.
std::string ErrorLogEntry(const std::string& error, const std::string& where,
                          const std::string& user, const std::string& backtrace);

// The calling thread's stack, one frame a line.
std::string Backtrace();

}  // namespace platform
