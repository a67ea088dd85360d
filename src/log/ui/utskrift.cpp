// SPDX-License-Identifier: MIT
#include "log/ui/utskrift.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <memory>
#include <stdexcept>

#include "common/hs_reg.h"
#include "log/ui/printerrors.h"
#include "log/ui/printform.h"
#include "platform/messages.h"

namespace utskrift {

namespace {

// The printer lives here once printer() creates it, for the rest of the program, so the settings
// chosen in the setup dialog carry over to the next print; resetForTests drops it.
std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> p;
    return p;
}

// A QPointer, so that if the form is deleted the slot reads null and PrintForm makes a new one.
QPointer<TPrintForm>& formSlot()
{
    static QPointer<TPrintForm> f;
    return f;
}

ServiceState makeInitialState()
{
    ServiceState s;
    s.PageRoutine = TestPage;
    return s;
}

}  // namespace

// Shared by the preview and printing: Printing tells which of the two is drawing, and Landscape
// and JobTitle are set by PrintPage.
ServiceState& state()
{
    static ServiceState s = makeInitialState();
    return s;
}

QPrinter& printer()
{
    auto& p = printerSlot();
    if (!p)
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *p;
}

// Made on first use. Without an application instance, no quit hook is connected.
TPrintForm* PrintForm()
{
    auto& f = formSlot();
    if (!f) {
        f = new TPrintForm();
        // The window must go before the application does.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, f.data(), [] { Shutdown(); });
    }
    return f.data();
}

// Deleting a null form does nothing; afterwards PrintForm builds a fresh one.
void Shutdown()
{
    auto& f = formSlot();
    delete f.data();
    f = nullptr;
}

// While printing, the page takes the printer's size in its own pixels, and Scale is the short edge
// over 210, so that with Landscape the height is used. For example, a short edge of 4200 gives a
// Scale of 20. The preview always uses 5 per unit: 1050×1485 upright.
void PageGeometry(PageDrawing& page, TPrintForm* form)
{
    const bool landscape = state().Landscape;
    int32_t width = 0, height = 0;
    if (page.Printing) {
        QPrinter& pr = printer();
        pr.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        width = pr.width();
        height = pr.height();
        page.Scale = (landscape ? height : width) / 210.0;
        // The negated test also catches a NaN.
        if (!(page.Scale > 0))
            page.Scale = 1.0;  // a printer that reports no page: nothing sensible to scale by
    } else {
        width = 5 * (landscape ? 297 : 210);
        height = 5 * (landscape ? 210 : 297);
        page.Scale = 5.0;
        // The page surface of the preview takes the page's size; while
        // printing it keeps the size it shows.
        if (form)
            form->setPageSize(QSize(width, height));
    }
    LayOutPage(page, width, height);
}

void ShowPreview()
{
    state().Printing = false;
    TPrintForm* form = PrintForm();
    // Asked for from a modal dialog (the system information dialog), the
    // preview would be blocked by it; as a window of that dialog it is not,
    // and it returns to being on its own when the dialog closes.
    QWidget* modal = QApplication::activeModalWidget();
    // Reparented only once, and never to itself.
    if (modal && modal != form && form->parentWidget() != modal) {
        form->setParent(modal, Qt::Window);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            QPointer<TPrintForm> guard(form);
            // Runs once; the guard keeps the slot from touching a form deleted before the dialog
            // ends.
            QObject::connect(dialog, &QDialog::finished, form, [guard] {
                if (guard) {
                    guard->hide();
                    guard->setParent(nullptr, Qt::Window);
                }
            }, Qt::SingleShotConnection);
        }
    }
    form->show();
    form->raise();
    form->activateWindow();
    form->Oppdater1Click();
}

void PrintPage()
{
    ServiceState& s = state();
    QPrinter& pr = printer();
    TPrintForm* form = PrintForm();

    pr.setPageOrientation(ReadBool(QStringLiteral("RotatedView")) ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Only the value 1 skips the setup dialog. Otherwise a missing or cancelled dialog ends the
    // call before Printing is set.
    if (ReadInteger(QStringLiteral("Skriver_VisDialog")) != 1) {
        if (!form->PrinterSetupDialog1 || !form->PrinterSetupDialog1(pr))
            return;
    }
    // Read back after the dialog, where the user may have turned the page; PageGeometry lays the
    // page out by s.Landscape.
    s.Landscape = pr.pageLayout().orientation() == QPageLayout::Landscape;
    s.Printing = true;

    // Whatever happens from here on, the print has ended when this returns
    // and the preview may paint again.
    auto backToPreview = [&s] { s.Printing = false; };
    PageDrawing page(nullptr, true);
    try {
        PageGeometry(page, form);
    } catch (const std::exception& e) {
        backToPreview();
        platform::showMessage(QStringLiteral("Utskriften ble ikke startet: %1.").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    if (!s.JobTitle.isEmpty())
        pr.setDocName(s.JobTitle);
    // Each way out from here calls endJob, so the title is not carried into the next job and the
    // preview can paint again.
    auto endJob = [&s, &backToPreview] {
        s.JobTitle.clear();
        backToPreview();
    };

    if (!pr.isValid()) {
        endJob();
        platform::showMessage(printerrors::noPrinterText());
        return;
    }
    if (printerrors::refusesJobs(pr)) {
        endJob();
        platform::showMessage(printerrors::refusedText(&pr));
        return;
    }
    std::unique_ptr<QPainter> painter;
    try {
        painter = std::make_unique<QPainter>();
    } catch (const std::bad_alloc&) {
        endJob();
        platform::showMessage(noCanvasText(), QString::fromUtf16(kErrorCaption));
        return;
    }
    if (!painter->begin(&pr)) {
        endJob();
        platform::showMessage(printerrors::cannotStartText(&pr));
        return;
    }
    // The job is aborted before the painter ends, so nothing half-started is sent.
    if (painter->device() != &pr) {
        pr.abort();
        painter->end();
        endJob();
        platform::showMessage(noPrinterPointerText(), QString::fromUtf16(kErrorCaption));
        return;
    }
    // The surface is set only while the page routine draws, and is taken away before the job is
    // either aborted or ended.
    page.SetSurface(painter.get());

    QString failure;
    try {
        if (s.PageRoutine)
            s.PageRoutine(page);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("ukjent feil");
    }
    page.SetSurface(nullptr);
    // A routine that threw aborts the job, so a partly drawn page is not printed.
    if (!failure.isEmpty()) {
        pr.abort();
        painter->end();
        endJob();
        platform::showMessage(QStringLiteral("Utskriften ble avbrutt: %1.").arg(failure));
        return;
    }
    // The result of end() goes to jobCompleted, which with the printer decides whether the failure
    // message is shown.
    const bool ended = painter->end();
    endJob();
    if (!printerrors::jobCompleted(pr, ended))
        platform::showMessage(printerrors::failedText(&pr));
}

QString noCanvasText() { return QStringLiteral("Kan ikke opprette nytt printcanvas"); }
QString noPrinterPointerText() { return QStringLiteral("Kan ikke tilordne printpeker"); }

// Puts back the initial state and drops the printer; the form is left as it is.
void resetForTests()
{
    state() = makeInitialState();
    printerSlot().reset();
}

}  // namespace utskrift
