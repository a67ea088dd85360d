// SPDX-License-Identifier: MIT
#pragma once
// The "Logg" tab: the log memo that every test appends its lines to, and
// the buttons that open a file into it, save it and print it.
#include <QWidget>
#include <functional>
#include <memory>

#include "common/textfile.h"

class QDialog;
class QFileDialog;
class QPaintDevice;
class QPlainTextEdit;
class QPrintDialog;
class QPrinter;
class QPushButton;

class LogTab : public QWidget {
    Q_OBJECT
public:
    explicit LogTab(QWidget* parent = nullptr);
    ~LogTab() override;

    // Appends one line (or several, when it holds line breaks) to the memo.
    void appendLine(const QString& line);
    // The memo's lines, as they would be saved: every character as it was
    // read or appended (a no-break space, a line or paragraph separator
    // inside a line stay what they are).
    QStringList lines() const;
    // Replaces the memo with `lines`, one memo line each.
    void setLines(const QStringList& lines);

    // Replaces the memo with the lines of a file; on failure the memo is
    // left as it was and the user is told. True on success.
    bool loadFile(const QString& path);
    // Writes the memo to a file in the encoding of the last opened file.
    bool saveFile(const QString& path);
    // Prints the log on one page of `device` (a QPrinter, or any paint
    // device in tests): title, then one line per memo line until the page
    // is full.
    bool printLog(QPaintDevice& device);

    common::TextEncoding encoding() const { return encoding_; }

    // Runs a dialog modally; tests replace it to answer without a user.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

    QPrinter& printer() { return *printer_; }

    QPlainTextEdit* LoggMemo = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* BitBtn5 = nullptr;  // "Å&pne logg"
    QPushButton* BitBtn6 = nullptr;  // "&Lagre logg"
    QPushButton* BitBtn4 = nullptr;  // "&Utskrift av logg"
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    QPrintDialog* PrintDialog = nullptr;  // made when first needed

public slots:
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn4Click();

private:
    std::unique_ptr<QPrinter> printer_;
    common::TextEncoding encoding_ = common::TextEncoding::Ansi;
    DialogRunner runDialog_;
};
