// SPDX-License-Identifier: MIT
#pragma once
// What a block transfer run is given and what it tells the one it runs for.
//
// A run starts from a plan (RunPlan: the folder, the name the result line
// gives it, the configuration, read-back and the options) and reports what
// happens as typed events to its host (RunHost): started, round, step begun
// and ended with its kind and file, bytes moved, refused, measured and
// finished with its result. A host renders them; the status texts are made
// from them by roundText(), stepText() and transferredText(), the log's
// result line by resultLine(). The run reads no display text and sizes
// nothing on screen.
#include <QString>
#include <atomic>
#include <cstdint>

#include "engine/resultrecord.h"
#include "engine/runconfig.h"
#include "platform/clock.h"

// The kinds of file step, in the order a round makes them.
enum class StepKind { Create, Write, Close, Open, Read, CloseRead, Delete };

// One file step: a kind of operation on file `file` of `files`.
struct RunStep {
    StepKind kind = StepKind::Create;
    int32_t file = 0;
    int32_t files = 0;
    int32_t blockBytes = 0;  // the block size, shown with the writes
    int32_t round = 0;       // 0 for the deletion after the last round
};

// What a run is asked to do: made by the window from its fields and boxes at
// the moment the run takes them, by the runner from its options.
struct RunPlan {
    QString folder;  // the folder tested (`TestTarget`)
    // What the result line names the target by (the drive box's text), and
    // the folder that name stands for: the line names the folder itself
    // when it is not the one tested. An empty `nameFolder` stands for the
    // mount the folder is on.
    QString targetName;
    QString nameFolder;
    TestConfig config;
    // "Les filer tilbake" as the run begins; the host's okLes() is looked
    // at anew at each read-back phase and once more for the result.
    bool readBack = true;
    RunOptions options;
    // File steps of the whole run: per round create, write, close and,
    // with read-back, open, read, close, each over all files; then the
    // deletion.
    int64_t steps() const
    {
        const int64_t files = config.FileCount > 0 ? config.FileCount : 0;
        const int64_t rounds = config.RepeatCount > 0 ? config.RepeatCount : 0;
        return rounds * files * (readBack ? 6 : 3) + files;
    }
};

// What a completed run measured, as its result texts tell it.
struct RunMeasure {
    int64_t kb = 0;           // the KB moved, twice the bytes per direction with read-back
    long double rate = 0;     // KB per second, not rounded
    // `LastRate` and the slowest and fastest rates of the program's runs.
    int32_t lastRate = 0, minRate = 0, maxRate = 0;
    platform::DateTime starttid = 0, stopptid = 0, sumtid = 0;
    QString target;           // what the result line names the target by
};

// "Runde nr. 3" and "Skriver til fil 3 av 32[1024]" as the status bar shows them.
QString roundText(int32_t round);
QString stepText(const RunStep& step);
// No step has ended for this long: the target is not answering.
constexpr double kStallSeconds = 2.0;
// "Venter på svar fra målet: 12 s (Skriver til fil 3 av 32[1024])", whole seconds.
QString stallText(double seconds, const QString& stepText);

// The rate text: rounded half away from zero, right-aligned in 20 places.
QString rateText(long double rate);
// "512 MB overført, …26214 KB sec" (or "512 KB overført, …") as status
// panel 3 shows a completed run.
QString transferredText(const RunMeasure& m);
// The result line of the log memo: the times, the amount and the rate of
// `m`, the four manual fields' texts and the target's name, in the
// system's 8-bit code page and at most 255 characters.
QString resultLine(const RunMeasure& m, const QString& files, const QString& rounds, const QString& blockBytes,
                   const QString& blocks);

class RunHost {
public:
    virtual ~RunHost() = default;

    // Read during the steps, from the thread that makes them.
    virtual bool okLes() const = 0;           // "Les filer tilbake", looked at per phase
    // "Vis all skriving og lesing", looked at after every block: a flag the
    // host keeps to the box's state (setVisBytes), so that the look costs no
    // call.
    bool visBytes() const { return visBytes_.load(std::memory_order_relaxed); }
    void setVisBytes(bool on) { visBytes_.store(on, std::memory_order_relaxed); }

    // True when the file steps run on a worker thread while this thread
    // keeps its event loop. The events from the steps (round, step, bytes)
    // and okLes and visBytes must then be safe from any thread and touch no
    // widget; showPendingStatus() runs on this thread ten times a second,
    // and once after the steps, to put on screen what they left.
    virtual bool stepsOnWorker() const = 0;
    virtual void showPendingStatus() = 0;
    // Lets the host's events run between two steps made on its own thread.
    virtual void processEvents() = 0;
    // Paints the status bar now (may be held back to the display's frame
    // rate); asked after each round and step begun on the host's thread.
    virtual void repaintStatus() = 0;

    // Before each phase of the run (a round's creates and writes, its
    // reads, the deletion), on the thread that makes the steps, once per
    // phase also with streams: false stops the run there, as "Avbryt"
    // does. Several clients line their phases up here.
    virtual bool phaseReady() { return true; }

    // The run's events.
    // The run's folder cannot be locked (folderUnlockableText): told once
    // per folder and reason, before the run goes on without the lock.
    virtual void folderNotLocked(const QString& text) { (void)text; }
    // The run was refused before any file was made: a folder the user may
    // not write in. `why` names the folder and what to do; the run then
    // finishes as failed, with `why` as its error text.
    virtual void runRefused(const QString& why) { (void)why; }
    // The plan as the run takes it (file count and block size within
    // their bounds), once its time has started.
    virtual void runStarted(const RunPlan& plan) { (void)plan; }
    virtual void roundBegun(int32_t round) { (void)round; }
    virtual void stepBegun(const RunStep& step) { (void)step; }
    // `code` is the step's DOS result, 0 when it succeeded.
    virtual void stepEnded(const RunStep& step, int code) { (void)step, (void)code; }
    // The bytes written (panel 1) or read (panel 2) so far, while
    // "Vis all skriving og lesing" is on.
    virtual void showByteCount(int panel, int64_t count) { (void)panel, (void)count; }
    // The run completed its steps and has a rate (`LastRate`, `MinRate`
    // and `MaxRate` are set), before it finishes.
    virtual void runMeasured(const RunMeasure& m) { (void)m; }
    // The run is over: completed, failed (`errorCode`) or stopped with
    // "Avbryt" or a signal (neither completed nor failed). Called once per
    // run, on the host's thread.
    virtual void runFinished(const ResultRecord& result) { (void)result; }

private:
    std::atomic<bool> visBytes_{false};
};
