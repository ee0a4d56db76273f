#include "runtime/ui.h"

#include <atomic>
#include <cstdio>

namespace rt {

namespace {
std::atomic<UiHost*> g_host{nullptr};
}

UiHost* InstallUiHost(UiHost* host) { return g_host.exchange(host); }
UiHost* CurrentUiHost() { return g_host.load(); }

void MsgBox(const std::string& text, const std::string& title) {
    if (UiHost* h = g_host.load()) {
        h->MsgBox(text, title);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
}

void WaitPointer(bool on) {
    if (UiHost* h = g_host.load()) h->WaitPointer(on);
}

}  // namespace rt
