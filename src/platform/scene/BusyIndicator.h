// The small busy indicator (a spinner) that code shows while it waits for a server. Show and
// Hide nest: the indicator is visible while more Show() than Hide() calls have been made, so two
// waits that overlap do not hide each other's spinner. The renderer draws it while IsShown().
// Main thread only.
#pragma once

namespace platform {

class BusyIndicator {
public:
    static void Show();
    // An extra Hide() is ignored.
    static void Hide();
    static bool IsShown();
    // Hides it whatever the count (a new run, tests).
    static void Reset();

    // Shown for the life of the object: a routine that holds one hides the indicator again
    // on every way out, also when its owner stops it.
    class Scope {
    public:
        Scope() { Show(); }
        ~Scope() { Hide(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    BusyIndicator() = delete;

private:
    static inline int count_ = 0;
};

}  // namespace platform
