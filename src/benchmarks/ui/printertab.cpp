// SPDX-License-Identifier: MIT
#include "benchmarks/ui/printertab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "benchmarks/ui/printersend.h"
#include "benchmarks/systemformat.h"
#include "benchmarks/systemtiming.h"
#include "engine/enginestate.h"
#include "benchmarks/mainhost.h"
#include "engine/offthread.h"
#include "platform/messages.h"
#include "platform/parport.h"

namespace {
// True only when the dialog is accepted; the dialog writes the chosen settings into `printer`.
bool showPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    return dialog.exec() == QDialog::Accepted;
}

QSlider* trackBar(QWidget* parent, const char* name, int x, int y)
{
    auto* t = new QSlider(Qt::Horizontal, parent);
    t->setObjectName(QLatin1String(name));
    // The range 1 to 16 matches the clamp in printAmount, so every position is a valid amount.
    t->setRange(1, 16);
    t->setValue(1);
    t->setPageStep(1);
    t->setTickPosition(QSlider::TicksBelow);
    t->setTickInterval(1);
    t->setGeometry(x, y, 185, 29);
    return t;
}

QLineEdit* timeEdit(QWidget* parent, const char* name, const QString& accessible, int x, int y)
{
    auto* e = new QLineEdit(QStringLiteral("        0 sec"), parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessible);
    QPalette p = e->palette();
    // The Base colour takes the Button colour, so the time field's background matches the button
    // face.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
    e->setGeometry(x, y, 97, 21);
    return e;
}

QString secondsText(long double days)
{
    // Days become seconds by × 86400: 1/1440 day gives 60.
    return FormatNumber(static_cast<double>(days * 60 * 24 * 60), 10, 0) + QStringLiteral(" sec");
}
}  // namespace

void RoundedShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::yellow);
    // Moving each edge in by half a pixel keeps the 1-pixel antialiased outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

PrinterTab::PrinterTab(MainHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("PrintTab"));

    Label10 = new QLabel(QStringLiteral("Test av utskrifts-hastighet"), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    QFont bold = font();
    bold.setBold(true);
    Label10->setFont(bold);
    Label10->setGeometry(16, 8, 300, 16);
    Label11 = new QLabel(QStringLiteral("Før testutskrift, ta ut alle ark i skriver untatt 2 stk som skal brukes til "
                                        "testen. Slett alle utskriftsjobber og reset skriver når testen er ferdig."),
                         this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setWordWrap(true);
    Label11->setGeometry(16, 28, 529, 30);

    PrintTrack = trackBar(this, "PrintTrack", 16, 64);
    // The track bars were set to 1 before any connection, so the labels get their starting text
    // here instead of from the slots.
    printmb = new QLabel(QStringLiteral("2 MB utskrift"), this);
    printmb->setObjectName(QStringLiteral("printmb"));
    printmb->setGeometry(208, 70, 130, 16);
    printmb->setBuddy(PrintTrack);
    PageTrack = trackBar(this, "PageTrack", 16, 100);
    pagecount = new QLabel(QStringLiteral("Fordelt på 1 jobb"), this);
    pagecount->setObjectName(QStringLiteral("pagecount"));
    pagecount->setGeometry(208, 106, 150, 16);
    pagecount->setBuddy(PageTrack);

    RadioButton1 = new QRadioButton(QStringLiteral("Windows skriver"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setAccessibleName(RadioButton1->text());
    RadioButton1->setGeometry(376, 64, 169, 17);
    RadioButton1->setChecked(true);
    // The printer choice starts checked and disabled; DosKnapp is the only choice the user can
    // change.
    RadioButton1->setEnabled(false);
    DosKnapp = new QRadioButton(QStringLiteral("DOS port uten driver"), this);
    DosKnapp->setObjectName(QStringLiteral("DosKnapp"));
    DosKnapp->setAccessibleName(DosKnapp->text());
    DosKnapp->setGeometry(376, 84, 169, 17);
    PortValg = new QComboBox(this);
    PortValg->setObjectName(QStringLiteral("PortValg"));
    PortValg->setAccessibleName(QStringLiteral("Port"));
    PortValg->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4")});
    PortValg->setGeometry(394, 106, 97, 21);
    // The port list stays disabled until the DOS choice is checked; see DosKnappClick.
    PortValg->setEnabled(false);

    BitBtn11 = new QPushButton(QStringLiteral("&Utskrift"), this);
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    BitBtn11->setAccessibleName(QStringLiteral("Utskrift"));
    BitBtn11->setGeometry(16, 140, 97, 33);
    PrintTid = timeEdit(this, "PrintTid", QStringLiteral("Tid for sending"), 120, 146);

    StoppShape = new RoundedShape(this);
    StoppShape->setObjectName(QStringLiteral("StoppShape"));
    StoppShape->setGeometry(340, 180, 97, 41);
    StoppShape->hide();
    StoppTekst = new QLabel(QStringLiteral("Trykk på Stopp når første side kommer ut.  -->"), this);
    StoppTekst->setObjectName(QStringLiteral("StoppTekst"));
    QPalette olive = StoppTekst->palette();
    olive.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x00));
    StoppTekst->setPalette(olive);
    StoppTekst->setFont(bold);
    StoppTekst->setGeometry(16, 193, 320, 16);
    StoppTekst->hide();
    StoppKnapp = new QPushButton(QStringLiteral("Stopp"), this);
    StoppKnapp->setObjectName(QStringLiteral("StoppKnapp"));
    StoppKnapp->setAccessibleName(StoppKnapp->text());
    StoppKnapp->setFont(bold);
    // StoppKnapp and StartKnapp share one place; the handlers below always show one and hide the
    // other.
    StoppKnapp->setGeometry(348, 188, 81, 25);
    StoppKnapp->hide();
    StartKnapp = new QPushButton(QStringLiteral("Start"), this);
    StartKnapp->setObjectName(QStringLiteral("StartKnapp"));
    StartKnapp->setAccessibleName(StartKnapp->text());
    StartKnapp->setGeometry(348, 188, 81, 25);
    SideTid = timeEdit(this, "SideTid", QStringLiteral("Tid til første side"), 448, 190);

    connect(PrintTrack, &QSlider::valueChanged, this, &PrinterTab::PrintTrackChange);
    connect(PageTrack, &QSlider::valueChanged, this, &PrinterTab::PageTrackChange);
    // Both choices run DosKnappClick, which reads only DosKnapp's state.
    connect(RadioButton1, &QRadioButton::clicked, this, &PrinterTab::DosKnappClick);
    connect(DosKnapp, &QRadioButton::clicked, this, &PrinterTab::DosKnappClick);
    connect(BitBtn11, &QPushButton::clicked, this, &PrinterTab::BitBtn11Click);
    connect(StartKnapp, &QPushButton::clicked, this, &PrinterTab::StartKnappClick);
    connect(StoppKnapp, &QPushButton::clicked, this, &PrinterTab::StoppKnappClick);
}

void PrinterTab::selectFirstPort() { PortValg->setCurrentIndex(0); }

void PrinterTab::setPrinterChooser(PrinterChooser chooser) { chooser_ = std::move(chooser); }

void PrinterTab::PrintTrackChange() { printmb->setText(printAmountText(PrintTrack->value())); }

void PrinterTab::PageTrackChange() { pagecount->setText(jobCountText(PageTrack->value())); }

// The port list is usable only while the DOS choice is checked.
void PrinterTab::DosKnappClick() { PortValg->setEnabled(DosKnapp->isChecked()); }

void PrinterTab::BitBtn11Click()
{
    host_.runExclusive([this] { printerTest(); });
}

void PrinterTab::printerTest()
{
    // The printer route is taken unless the DOS choice is checked.
    if (!DosKnapp->isChecked()) {
        sendToPrinterBranch();
        return;
    }

    const PrintAmount amount = printAmount(PrintTrack->value(), PageTrack->value());
    EngineState& st = host_.state();
    BusyCursor cursor;
    const ElapsedSpan span;
    // starttid takes the span's own start, so finishSend can set stopptid to starttid plus the
    // measured elapsed time.
    st.starttid = span.start();
    // The port name is read here on the GUI thread, so the send itself does not touch any widget.
    const QString port = PortValg->currentText();
    // A port that takes its time (a printer that is off line) does not
    // freeze the window: the writes go on while it stays alive.
    SendResult sent;
    runOffThread([&] { sent = sendToPort(port, amount); });
    // The busy cursor is restored before any message box appears.
    cursor.restore();
    // On a port error the message names the port and device, and no time is shown or Stopp
    // offered.
    if (sent.code != 0) {
        platform::showMessage(platform::portErrorText(sent.code, port, sent.device), {}, window());
        return;
    }
    finishSend(span.elapsedDays());
}

void PrinterTab::sendToPrinterBranch()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Lynmaler"));
    // A chooser set through setPrinterChooser replaces the print dialog; declining either returns
    // before any timing starts.
    const bool chosen = chooser_ ? chooser_(printer, window()) : showPrintDialog(printer, window());
    if (!chosen)
        return;

    const PrintAmount amount = printAmount(PrintTrack->value(), PageTrack->value());
    EngineState& st = host_.state();
    BusyCursor cursor;
    const ElapsedSpan span;
    st.starttid = span.start();
    const bool printed = sendToPrinter(printer, amount);
    cursor.restore();
    if (!printed) {
        // The message names the output file when printing to a file, otherwise the printer.
        const QString name = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        platform::showMessage(QStringLiteral("Skriverfeil: kan ikke skrive ut på %1").arg(name), {}, window());
        return;
    }
    finishSend(span.elapsedDays());
}

void PrinterTab::finishSend(long double elapsedDays)
{
    EngineState& st = host_.state();
    // stopptid and starttid share one unit, days, so the elapsed span is added directly.
    st.stopptid = st.starttid + elapsedDays;
    PrintTid->setText(secondsText(elapsedDays));
    // Showing Stopp, its hint and its frame asks the user to stop when the first page comes out;
    // Start hides in the same place.
    StoppKnapp->show();
    StoppTekst->show();
    StoppShape->show();
    StartKnapp->hide();
}

void PrinterTab::StartKnappClick()
{
    // A manual start sets starttid to now and shows only the Stopp button, without the hint or
    // frame.
    host_.state().starttid = platform::clock().now();
    StoppKnapp->show();
    StartKnapp->hide();
}

void PrinterTab::StoppKnappClick()
{
    EngineState& st = host_.state();
    st.stopptid = platform::clock().now();
    // The difference runs from starttid, which a send sets at its start, so it measures the time
    // until the first page. A difference of 0.0005 day shows 43.2 seconds, formatted by
    // FormatNumber.
    SideTid->setText(secondsText(st.stopptid - st.starttid));
    StoppKnapp->hide();
    StoppTekst->hide();
    StoppShape->hide();
    // Stopping hides everything to do with stopping and shows Start again, ready for a manual
    // start.
    StartKnapp->show();
}
