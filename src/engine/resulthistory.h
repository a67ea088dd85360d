// SPDX-License-Identifier: MIT
#pragma once
// The results history: every run's ResultRecord, kept across restarts in a
// results file of JSON Lines (one JSON object a line, UTF-8, LF). Its rows
// are written out in other formats by the writers (log/writers.h).
//
// A run adds its line (and those of earlier rows that could not be saved)
// to the end of the file with one write, never by writing the file anew:
// copies of the program adding at the same time keep every line, and the
// cost of a save does not grow with the file. Rows a save could not write
// (a full disk, a folder that cannot be written) stay in memory and go
// with the next save, or at the close.
//
// Each line carries the format version it was written in ("format"; none
// is version 1), so that a line written before a field existed loads with
// that field's default. A line that cannot be read is moved, byte for
// byte, into "<name>.skadet-<yyyyMMdd-HHmmss>" (a name that is not taken)
// and the other lines stay; that is the one change of the whole file, made
// on loading while the folder's lock is held, and left for a later load
// when the lock cannot be had. A file that has grown past the read limit
// is kept as it is under a dated name beside it
// ("Lynmaler-resultater-<yyyy-MM-dd>.jsonl", "-2", "-3" … when taken) and
// a new one is started; its last runs stay in the history. A results file
// that cannot be read at all is never written over: a regular file is
// renamed aside to a "skadet" name and a new history is started; a link,
// folder, pipe or device of that name is left alone and nothing is saved
// until it is gone.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "engine/resultfields.h"
#include "engine/resultrecord.h"

// What became of the results file on reading it.
struct HistoryLoad {
    enum class State {
        Read,       // read and parsed (also an empty file)
        Missing,    // not there: an empty history
        KeptAside,  // could not be read; renamed to asidePath
        LinesKeptAside,  // read, but `badLines` lines were not records: moved to asidePath
        Refused,    // could not be used and was left where it is (code)
        Rotated,    // larger than the read limit: kept as asidePath, a new file started
    };
    State state = State::Missing;
    int code = 0;         // Refused: the result code; KeptAside: the read's code
    QString path;         // the results file
    QString asidePath;    // KeptAside, LinesKeptAside, Rotated: where the file or its bad lines went
    int badLine = 0;      // LinesKeptAside: the first bad line, counting from 1
    int badLines = 0;     // LinesKeptAside: how many
    bool notRegular = false;  // Refused: a link, folder, pipe or device is in the file's place
    // The folder's lock could not be had: what needs it (setting bad lines
    // aside) waits for a later load; appends went ahead without it.
    bool lockMissed = false;

    // True when the user should be told.
    bool isProblem() const { return lockMissed || (state != State::Read && state != State::Missing); }
    // The text for the user; empty when there is nothing to tell.
    QString message() const;
};

class ResultHistory {
public:
    // Reads the results file at `path`; the history then holds its rows,
    // or none when the file is missing or could not be used.
    HistoryLoad load(const QString& path);

    // Adds a row and saves it, with the rows earlier saves could not write.
    // Returns 0 or the result code of the save; on failure the rows stay in
    // the history, unsaved, and go with the next save. Rows another copy of
    // the program added to the file since this history last read it are
    // read (only those bytes) and are the history's from then on. A file
    // that has grown past the read limit is rotated first, as by load; what
    // there is to tell about the file is given by takeProblem().
    int append(const ResultRecord& record);
    // Saves the rows that could not be saved yet (at the close). Returns 0
    // or the result code of the save.
    int saveUnsaved();

    // A save in three steps, so that the file's part can run on another
    // thread while the window keeps showing the history: add() takes the
    // row, beginSave() the lines to write, writeSave() (which touches
    // nothing of the history) writes them, and endSave() takes the result:
    // append() is the three at once.
    struct PendingSave {
        QString path;
        QByteArray lines;  // the unsaved rows, one line each
        qsizetype rows = 0;
        int refusedCode = 0;  // the file in place could not be used: only a new one is written
        int lockWaitMs = 3000;
        quint64 device = 0, inode = 0;
        qint64 knownEnd = 0;
        bool takeOthers = true;  // false: the rows others added are not read
        // What writeSave() gives back.
        int code = 0;
        QList<ResultRecord> others;  // rows other copies added since the history last read the file
        qint64 end = 0;
        HistoryLoad problem;
    };
    void add(const ResultRecord& record);
    PendingSave beginSave() const;
    static void writeSave(PendingSave& save);
    int endSave(PendingSave& save);
    // Adds `record` to the end of the results file at `path` with one
    // write, as append() does, without reading the history first: for a
    // program that only records a run (lynmaler-mpi), also while a window
    // has the same file open. Returns 0 or the result code of the save.
    static int appendTo(const QString& path, const ResultRecord& record);
    // How many rows of the history are not in the file.
    qsizetype unsavedCount() const { return unsavedCount_; }
    // How long the folder's lock is waited for (3 s; a test waits less).
    void setLockWait(int ms) { lockWaitMs_ = ms; }

    // What the last append found about the file, if anything to tell;
    // cleared by reading it.
    HistoryLoad takeProblem();

    const QList<ResultRecord>& records() const { return records_; }
    QString path() const { return path_; }

    // The results file in the program's data folder.
    static QString defaultPath();

    // The file's bytes for `rows`: one compact JSON object per line.
    static QByteArray toJsonLines(const QList<ResultRecord>& rows);

    // The kept file's name for a results file rotated on `date` (yyyy-MM-dd).
    static QString rotatedName(const QString& path, const QString& date, int n);

private:
    // Reads the file into `rows`, or keeps it aside, rotates or refuses it
    // as needed.
    HistoryLoad readFile(QList<ResultRecord>& rows);
    // Renames the file that is over the read limit to its dated name and
    // reads its last rows into `rows`.
    static void rotate(const QString& path, int lockWaitMs, HistoryLoad& result, QList<ResultRecord>& rows);
    int save();

    QString path_;
    QList<ResultRecord> records_;  // the saved rows, then the unsaved ones
    qsizetype unsavedCount_ = 0;
    int refusedCode_ = 0;          // the file could not be used: nothing is saved
    int lockWaitMs_ = 3000;
    // The file as this history last read or wrote it: which one, and up
    // to where its rows are in records_.
    quint64 device_ = 0;
    quint64 inode_ = 0;
    qint64 knownEnd_ = 0;
    HistoryLoad problem_;
};
