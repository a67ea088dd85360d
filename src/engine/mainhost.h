#pragma once
// What the tests on the tabs need of the main window: the shared state,
// the status bar, the log memo and the window itself. The main window
// implements it; unit tests use a fake.
#include <QString>
#include <functional>

struct EngineState;
class QWidget;

class MainHost {
public:
    virtual ~MainHost() = default;
    virtual EngineState& state() = 0;
    // Status bar panels 0 to 3.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual QString statusPanel(int panel) const = 0;
    // Paints the status bar now (may be held back to the display's frame rate).
    virtual void repaintStatus() = 0;
    // Appends one line to the log memo of the "Logg" tab.
    virtual void appendLog(const QString& line) = 0;
    // The main window (the system benchmark moves it about).
    virtual QWidget* mainWindow() = 0;
    // Runs `test` as the one test in progress: nothing when another test
    // runs (false then). The main window also shows the texts the test left
    // and honours a close that came meanwhile once `test` has returned.
    virtual bool runExclusive(const std::function<void()>& test);
};

#include "engine/enginestate.h"

inline bool MainHost::runExclusive(const std::function<void()>& test)
{
    BusyGuard guard(state());
    if (!guard.acquired())
        return false;
    test();
    repaintStatus();
    return true;
}
