// Every hook the shell offers the screens above it names itself; the start writes the
// empty ones to the debug log.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vido/shell/appconfig.h"
#include "vido/shell/calculator.h"
#include "vido/shell/hooks.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/login.h"
#include "vido/shell/tsalewindow.h"
#include "vido/shell/update.h"

namespace {

// Debug lines caught by Capture while a report runs. It is cleared before each report, so a round
// sees only the lines of its own report.
std::vector<std::string> logged;

// Installed only around ReportEmptyHooks. Message types other than debug are ignored, so only the
// debug lines of the report are counted.
void Capture(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg) logged.push_back(text.toStdString());
}

// True when EmptyHooks lists this name. The debug line must carry the same name.
bool Empty(const std::string& name) {
    const auto empty = vido::EmptyHooks();
    return std::find(empty.begin(), empty.end(), name) != empty.end();
}

TEST(Hooks, AnEmptyHookIsNamedInTheDebugLog) {
    struct Case {
        const char* name;
        std::function<void(bool)> set;  // installs a hook, or empties it
    } cases[] = {
        {"SetSaleWindowFactory",
         [](bool on) {
             vido::SetSaleWindowFactory(
                 on ? vido::SaleWindowFactory([](QWidget*) { return nullptr; }) : nullptr);
         }},
        {"SetLoginDialog",
         [](bool on) { vido::SetLoginDialog(on ? [] { return false; } : vido::LoginDialog()); }},
        {"SetPostavkaDialogFactory",
         [](bool on) {
             vido::SetPostavkaDialogFactory(on ? vido::PostavkaDialogFactory([] { return nullptr; })
                                               : nullptr);
         }},
        {"SetUpdateDialogOpener",
         [](bool on) {
             vido::SetUpdateDialogOpener(on ? [](const rt::Value&) {} : vido::UpdateDialogOpener());
         }},
        {"SetCalculator",
         [](bool on) { vido::SetCalculator(on ? [](QWidget*, QWidget*) {} : vido::Calculator()); }},
        {"SetOpenReceiptClaim",
         [](bool on) {
             vido::SetOpenReceiptClaim(on ? [](vido::TFpDriver&) { return false; }
                                          : vido::OpenReceiptClaim());
         }},
    };
    // All six hooks are installed first, so in every later round exactly one hook is empty: the
    // one emptied in that round.
    for (const Case& c : cases) c.set(true);
    for (const Case& c : cases) EXPECT_FALSE(Empty(c.name)) << c.name;
    // Each round empties one hook, checks that the report names it alone, then puts it back before
    // the next round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(false);
        EXPECT_TRUE(Empty(c.name));
        logged.clear();
        // The previous handler is restored right after the report, so later output is not caught
        // here.
        const QtMessageHandler before = qInstallMessageHandler(Capture);
        const int count = vido::ReportEmptyHooks();
        qInstallMessageHandler(before);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(std::string("hook not installed: ") + c.name), std::string::npos)
            << logged[0];
        c.set(true);
    }
    // Once every hook is reinstalled, none is reported empty.
    EXPECT_TRUE(vido::EmptyHooks().empty());
    for (const Case& c : cases) c.set(false);  // as the other tests expect to find them
}

}  // namespace
