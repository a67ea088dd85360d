// SPDX-License-Identifier: MIT
#pragma once
// The hourglass for the lifetime of the object, when there is a GUI to
// show it on. The core only asks a busy indicator to come and go; without
// a window (lynmaler-run) the indicator does nothing, and the window's
// start-up installs the one that sets the wait cursor (platform/guiservices.h).

namespace platform {

// What shows that the program is busy.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    // Shows it; returns false when there is nothing to show it on, and
    // then end() is not called.
    virtual bool begin() const { return false; }
    // Takes back what begin() showed.
    virtual void end() const {}
};

// The indicator in use; one that shows nothing unless one was installed.
const BusyIndicator& busyIndicator();
// Installs an indicator (nullptr goes back to the one that shows nothing).
// The caller keeps ownership and must outlive its use.
void setBusyIndicator(const BusyIndicator* indicator);

class WaitCursor {
public:
    WaitCursor() : indicator_(&busyIndicator()), active_(indicator_->begin()) {}
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Back to the normal cursor now (the destructor then does nothing).
    void restore()
    {
        if (active_) {
            indicator_->end();
            active_ = false;
        }
    }

private:
    const BusyIndicator* indicator_;
    bool active_;
};

}  // namespace platform
