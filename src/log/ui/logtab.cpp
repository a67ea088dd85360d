// SPDX-License-Identifier: MIT
#include "log/ui/logtab.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "common/safefile.h"
#include "common/textfile.h"
#include "engine/enginestate.h"
#include "log/ui/printerrors.h"
#include "platform/messages.h"

namespace {

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& name, const QIcon& icon)
{
    auto* b = new QPushButton(icon, caption, parent);
    b->setObjectName(name);
    QString spoken = caption;
    spoken.remove(u'&');
    b->setAccessibleName(spoken);
    return b;
}

// A paragraph separator (U+2029) inside a line would start a new block of
// the memo, splitting the line. It is kept in the memo as a stand-in
// character marked with this property, and given back when the lines are
// read. A stand-in character without the mark is just that character.
constexpr QChar kSeparatorStandIn(0xE029);
constexpr int kSeparatorProperty = QTextFormat::UserProperty + 29;

}  // namespace

LogTab::LogTab(QWidget* parent)
    : QWidget(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      runDialog_([](QDialog& d) { return d.exec(); })
{
    setObjectName(QStringLiteral("LogTab"));

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    BitBtn5 = makeButton(Panel3, QStringLiteral("Å&pne logg"), QStringLiteral("BitBtn5"),
                         style()->standardIcon(QStyle::SP_DialogOpenButton));
    BitBtn6 = makeButton(Panel3, QStringLiteral("&Lagre logg"), QStringLiteral("BitBtn6"),
                         style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn4 = makeButton(Panel3, QStringLiteral("&Utskrift av logg"), QStringLiteral("BitBtn4"),
                         QIcon::fromTheme(QStringLiteral("document-print")));
    auto* strip = new QHBoxLayout(Panel3);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->addWidget(BitBtn5);
    strip->addWidget(BitBtn6);
    strip->addWidget(BitBtn4);
    strip->addStretch(1);

    LoggMemo = new QPlainTextEdit(this);
    LoggMemo->setObjectName(QStringLiteral("LoggMemo"));
    LoggMemo->setAccessibleName(QStringLiteral("Logg"));
    QFont memoFont(QStringLiteral("MS Sans Serif"));
    memoFont.setPixelSize(11);
    LoggMemo->setFont(memoFont);
    LoggMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LoggMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LoggMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel3);
    layout->addWidget(LoggMemo, 1);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setDefaultSuffix(QStringLiteral("LOG"));
    // The descriptions are shown as they stand; the pattern in the last
    // brackets is what the dialog matches ("*" is every file here).
    OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
    OpenDialog->setNameFilters({QStringLiteral("Alle filer (*.*) (*)"),
                                QStringLiteral("Loggfiler (*.LOG) (*.LOG)"),
                                QStringLiteral("Tekstfiler (*.TXT) (*.TXT)"),
                                QStringLiteral("Konfigureringsfiler (*.INI) (*.INI)")});

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setDefaultSuffix(QStringLiteral("LOG"));
    SaveDialog->setOption(QFileDialog::HideNameFilterDetails);
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog->setNameFilters({QStringLiteral("Alle filer (*)"), QStringLiteral("Logg filer (*.LOG)"),
                                QStringLiteral("Tekst filer (*.TXT)")});
    SaveDialog->selectFile(QStringLiteral("NETTVERK.LOG"));

    connect(BitBtn5, &QPushButton::clicked, this, &LogTab::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &LogTab::BitBtn6Click);
    connect(BitBtn4, &QPushButton::clicked, this, &LogTab::BitBtn4Click);
}

LogTab::~LogTab()
{
    // The print dialog refers to the printer; it goes first.
    delete PrintDialog;
    PrintDialog = nullptr;
}

void LogTab::appendLine(const QString& line) { LoggMemo->appendPlainText(line); }

QStringList LogTab::lines() const
{
    // The blocks' own text: the memo's plain text would give a no-break
    // space as a space and a line separator (U+2028) as a line break.
    const QTextDocument* doc = LoggMemo->document();
    if (doc->isEmpty())
        return {};
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        if (text.contains(kSeparatorStandIn)) {
            text.clear();
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QString piece = it.fragment().text();
                if (it.fragment().charFormat().hasProperty(kSeparatorProperty))
                    piece.replace(kSeparatorStandIn, QChar::ParagraphSeparator);
                text += piece;
            }
        }
        out << text;
    }
    return out;
}

void LogTab::setLines(const QStringList& lines)
{
    QString text = lines.join(u'\n');
    const bool separators = text.contains(QChar::ParagraphSeparator);
    if (separators)
        text.replace(QChar::ParagraphSeparator, kSeparatorStandIn);
    LoggMemo->setPlainText(text);
    if (!separators)
        return;
    // Mark the stand-ins that were separators; any that were in the file
    // as they are stay unmarked.
    QTextDocument* doc = LoggMemo->document();
    QTextCharFormat mark;
    mark.setProperty(kSeparatorProperty, true);
    const QString original = lines.join(u'\n');
    QTextCursor c(doc);
    for (qsizetype i = original.indexOf(QChar::ParagraphSeparator); i >= 0;
         i = original.indexOf(QChar::ParagraphSeparator, i + 1)) {
        c.setPosition(static_cast<int>(i));
        c.setPosition(static_cast<int>(i) + 1, QTextCursor::KeepAnchor);
        c.mergeCharFormat(mark);
    }
}

bool LogTab::loadFile(const QString& path)
{
    // The user picked the file: a link to it is gone through, but only a
    // regular file is read, and never one past the read limit.
    common::TextLines file;
    const int code = common::readTextFile(path, file, common::Links::Follow);
    if (code != 0) {
        const QString text = code == common::kFileTooLarge
                                 ? common::tooLargeText(path) + QStringLiteral(" Loggen er ikke endret.")
                                 : QStringLiteral("Kan ikke lese filen «%1» (feilkode %2). Loggen er ikke endret.")
                                       .arg(path)
                                       .arg(code);
        platform::showMessage(text, {}, window());
        return false;
    }
    setLines(file.lines);
    encoding_ = file.encoding;
    return true;
}

bool LogTab::saveFile(const QString& path)
{
    // Replaced through a temporary file, so a failure leaves the old file
    // whole; a link the user picked stays a link to the file written.
    const int code = common::writeTextFile(path, lines(), encoding_, common::Links::Follow);
    if (code != 0) {
        platform::showMessage(
            QStringLiteral("Kan ikke lagre loggen i filen «%1» (feilkode %2).").arg(path).arg(code), {}, window());
        return false;
    }
    return true;
}

bool LogTab::printLog(QPaintDevice& device)
{
    auto* asPrinter = dynamic_cast<QPrinter*>(&device);
    if (asPrinter && !asPrinter->isValid()) {
        platform::showMessage(printerrors::noPrinterText(), {}, window());
        return false;
    }
    if (asPrinter && printerrors::refusesJobs(*asPrinter)) {
        platform::showMessage(printerrors::refusedText(asPrinter), {}, window());
        return false;
    }
    QPainter p;
    if (!p.begin(&device)) {
        platform::showMessage(printerrors::cannotStartText(asPrinter), {}, window());
        return false;
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(50, p.fontMetrics().ascent(), QStringLiteral("Loggdata."));

    font.setPointSize(10);
    font.setBold(false);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    // Line height: the cell height of "jÅ", from the top of the accent to
    // the bottom of the descender.
    const int h = fm.size(Qt::TextSingleLine, QStringLiteral("jÅ")).height();
    const int pageHeight = device.height();
    const QStringList all = lines();
    for (qsizetype k = 0; k < all.size(); ++k) {
        const qint64 y = (k + 2) * static_cast<qint64>(h);
        if (y >= pageHeight)
            break;  // one page only: the rest would not be on the paper
        p.drawText(50, static_cast<int>(y) + fm.ascent(), all.at(k));
    }
    const bool ended = p.end();
    if (!ended || (asPrinter && !printerrors::jobCompleted(*asPrinter, ended))) {
        platform::showMessage(printerrors::failedText(asPrinter), {}, window());
        return false;
    }
    return true;
}

void LogTab::BitBtn5Click()
{
    if (runDialog_(*OpenDialog) != QDialog::Accepted)
        return;
    const QStringList files = OpenDialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    loadFile(files.first());
}

void LogTab::BitBtn6Click()
{
    if (runDialog_(*SaveDialog) != QDialog::Accepted)
        return;
    const QStringList files = SaveDialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    saveFile(files.first());
}

void LogTab::BitBtn4Click()
{
    auto print = [this] {
        // Made on first use: building it asks the print system for its printers.
        if (!PrintDialog) {
            PrintDialog = new QPrintDialog(printer_.get(), this);
            PrintDialog->setObjectName(QStringLiteral("PrintDialog"));
        }
        if (runDialog_(*PrintDialog) != QDialog::Accepted)
            return;
        printLog(*printer_);
    };
    // Printing is a test like any other: not while one runs, and a close
    // that comes while the dialog is up waits for it. A press during a run
    // is told so rather than lost.
    if (auto* host = dynamic_cast<TestRunner*>(window())) {
        if (!host->runExclusive(print))
            platform::showMessage(
                QStringLiteral("Loggen kan ikke skrives ut mens en test pågår. Prøv igjen når testen er ferdig."), {},
                window());
    } else {
        print();
    }
}
