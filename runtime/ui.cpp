/*
 * Routes message boxes and the wait pointer to one UiHost that all threads share through an atomic
 * pointer, and prints boxes to stderr when no host is installed. SameBoxOnce and EveryBox are
 * scope guards over a per-thread set of texts that have already been shown.
 */
#include "runtime/ui.h"

#include <atomic>
#include <cstdio>

namespace rt {

namespace {
std::atomic<UiHost*> g_host{nullptr};
// The boxes shown under the outermost SameBoxOnce of this thread; nullptr shows every box.
thread_local std::set<std::string>* t_shown = nullptr;
}  // namespace

// Returns the previous host so that a caller can restore it.
UiHost* InstallUiHost(UiHost* host) { return g_host.exchange(host); }
UiHost* CurrentUiHost() { return g_host.load(); }

void MsgBox(const std::string& text, const std::string& title) {
    // A text already in the current set is skipped before any host is asked to show it.
    if (t_shown && !t_shown->insert(text).second) return;
    if (UiHost* h = g_host.load()) {
        h->MsgBox(text, title);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
}

void WaitPointer(bool on) {
    if (UiHost* h = g_host.load()) h->WaitPointer(on);
}

SameBoxOnce::SameBoxOnce() : previous_(t_shown) {
    // Nested guards reuse the outer set, so duplicate texts are filtered across the whole
    // outermost scope.
    if (!t_shown) t_shown = &shown_;
}
SameBoxOnce::~SameBoxOnce() { t_shown = previous_; }

EveryBox::EveryBox() : previous_(t_shown) { t_shown = nullptr; }
EveryBox::~EveryBox() { t_shown = previous_; }

}  // namespace rt
