// SPDX-License-Identifier: MIT
#include "log/ui/printform.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/hs_reg.h"
#include "log/ui/utskrift.h"
#include "platform/messages.h"

// Zoom steps for the menu, the keys and clicks, in rising order, which the searches below rely on:
// nine steps from a quarter size to double size.
const double TPrintForm::kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0};
const int TPrintForm::kZoomStepCount = sizeof(kZoomSteps) / sizeof(kZoomSteps[0]);

namespace {
// Limits of setZoom. kMinZoom lies below the first step, so only zooming out past 0.25 or fitting
// the whole page reaches it; kMaxZoom equals the last step.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 2.0;
}  // namespace

// The page surface: paints the page and passes clicks and the menu key on
// to the window.
class PageSurface : public QWidget {
public:
    // The surface is made a child of the form's scroll box, so form_ stays valid as long as the
    // surface does.
    explicit PageSurface(TPrintForm* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setObjectName(QStringLiteral("PaintBox"));
        setAccessibleName(QStringLiteral("Side"));
        setCursor(Qt::CrossCursor);
        // Opaque: PaintBoxPaint fills every exposed pixel, with the page image or with white, so
        // Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        form_->PaintBoxPaint(p, e->rect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The position is in surface coordinates; zoomAround maps it into the scroll box's
        // viewport.
        form_->PaintBoxMouseDown(e->button(), e->modifiers(), e->position().toPoint());
    }
    // A right click or the menu key opens the window's pop-up menu at the pointer's screen
    // position.
    void contextMenuEvent(QContextMenuEvent* e) override { form_->PopupMenu1->popup(e->globalPos()); }

private:
    TPrintForm* form_;
};

TPrintForm::TPrintForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(554, 392);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // Not resizable: the surface keeps the zoomed page size that setPageSize gives it, and the
    // scroll bars appear when that is larger than the window.
    ScrollBox->setWidgetResizable(false);
    // A page narrower than the window sits in the middle of it.
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Window);
    PaintBox = new PageSurface(this, ScrollBox);
    // Starts at the default page size at zoom 1, 1050 x 1485 preview pixels.
    PaintBox->resize(page_);
    ScrollBox->setWidget(PaintBox);
    Verktoy = new QToolBar(this);
    Verktoy->setObjectName(QStringLiteral("Verktoy"));
    Verktoy->setAccessibleName(QStringLiteral("Verktøylinje"));
    Verktoy->setFloatable(false);
    Verktoy->setMovable(false);
    Verktoy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Verktoy->setAutoFillBackground(true);
    Verktoy->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Verktoy);
    layout->addWidget(ScrollBox);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Oppdater1 = PopupMenu1->addAction(QStringLiteral("Oppdater"), this, &TPrintForm::Oppdater1Click);
    Oppdater1->setShortcut(QKeySequence::Refresh);
    Utskrift1 = PopupMenu1->addAction(QStringLiteral("Utskrift"), this, &TPrintForm::Utskrift1Click);
    Utskrift1->setShortcut(QKeySequence::Print);
    PopupMenu1->addSeparator();
    Zoom1 = PopupMenu1->addMenu(QStringLiteral("Zoom"));
    Zoomin1 = Zoom1->addAction(QStringLiteral("Zoom in"), this, &TPrintForm::Zoomin1Click);
    // + and - zoom, from the main keys or the number pad, with or without Ctrl.
    Zoomin1->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus),
                           QKeySequence(QKeySequence::ZoomIn)});
    Zoomut1 = Zoom1->addAction(QStringLiteral("Zoom ut"), this, &TPrintForm::Zoomut1Click);
    Zoomut1->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus),
                           QKeySequence(QKeySequence::ZoomOut)});
    Helsiden1 = Zoom1->addAction(QStringLiteral("Hele siden"), this, &TPrintForm::Helsiden1Click);
    Sidebredde1 = Zoom1->addAction(QStringLiteral("Sidebredde"), this, &TPrintForm::Sidebredde1Click);
    Roter1 = PopupMenu1->addAction(QStringLiteral("Roter"), this, &TPrintForm::Roter1Click);
    // Lukk1 is in no menu; it reaches the user through the tool bar and the Escape key.
    Lukk1 = new QAction(QStringLiteral("Lukk"), this);
    Lukk1->setObjectName(QStringLiteral("Lukk1"));
    Lukk1->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Lukk1, &QAction::triggered, this, &QWidget::close);
    // The shortcuts work in the window without opening the menu.
    addActions({Oppdater1, Utskrift1, Zoomin1, Zoomut1, Lukk1});

    // Names, theme icons and tool tips of the four tool bar actions; the tips name the keys set
    // above.
    const struct {
        QAction* action;
        const char* name;
        const char* icon;
        QString tip;
    } tools[] = {
        {Zoomin1, "Zoomin1", "zoom-in", QStringLiteral("Forstørr siden (+)")},
        {Zoomut1, "Zoomut1", "zoom-out", QStringLiteral("Forminsk siden (-)")},
        {Utskrift1, "Utskrift1", "document-print", QStringLiteral("Skriv ut siden (Ctrl+P)")},
        {Lukk1, "Lukk1", "window-close", QStringLiteral("Lukk forhåndsvisningen (Esc)")},
    };
    for (const auto& t : tools) {
        t.action->setObjectName(QString::fromLatin1(t.name));
        t.action->setIcon(QIcon::fromTheme(QString::fromLatin1(t.icon)));
        t.action->setToolTip(t.tip);
        Verktoy->addAction(t.action);
    }

    // The default setup dialog edits `printer` in place and allows printing to a file, but offers
    // no selection, page range or current page, as there is one page.
    PrinterSetupDialog1 = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Skriveroppsett"));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    };
}

TPrintForm::~TPrintForm() = default;


void TPrintForm::setPageSize(QSize size)
{
    // Keeps the unzoomed size and sizes the surface to it times zoom_, rounded; e.g. 1050 x 1485
    // at 0.67 gives 704 x 995. The surface is resized only when that differs.
    page_ = size;
    const QSize shown(static_cast<int>(std::lround(page_.width() * zoom_)),
                      static_cast<int>(std::lround(page_.height() * zoom_)));
    if (PaintBox->size() != shown)
        PaintBox->resize(shown);
}

void TPrintForm::setZoom(double zoom)
{
    // Clamped to 0.1 … 2.0, e.g. a whole-page fit of 0.05 becomes 0.1; setPageSize with the same
    // page then resizes the surface for the new zoom.
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    setPageSize(page_);
    PaintBox->update();
}

QImage TPrintForm::renderPage()
{
    const utskrift::ServiceState& s = utskrift::state();
    QImage img;
    if (s.Printing)
        return img;  // the printer has the surface; nothing to show meanwhile
    try {
        // Lay the page out first: it sets the surface's size.
        utskrift::PageDrawing sizing;
        utskrift::PageGeometry(sizing, this);
    } catch (const std::exception& e) {
        reportPaintFailure(QString::fromLocal8Bit(e.what()));
        return img;
    }
    // The image matches the zoomed surface, and the painter is scaled by zoom_, so the page
    // routine draws in unzoomed preview pixels; antialiasing only when the page is shrunk.
    img = QImage(PaintBox->size(), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(kDotsPerMeter);
    img.setDotsPerMeterY(kDotsPerMeter);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, zoom_ < 1.0);
    p.scale(zoom_, zoom_);
    // A failure while drawing is reported, but the image is still returned with whatever was drawn
    // before the throw.
    try {
        utskrift::PageDrawing page(&p);
        utskrift::PageGeometry(page, this);
        if (s.PageRoutine)
            s.PageRoutine(page);
    } catch (const std::exception& e) {
        reportPaintFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportPaintFailure(QStringLiteral("ukjent feil"));
    }
    p.end();
    return img;
}

void TPrintForm::PaintBoxPaint(QPainter& painter, const QRect& area)
{
    // Every paint renders the whole page anew, then copies only the exposed area from the same
    // place in the image. A null image (printing, or a failed layout) leaves the area white.
    const QImage img = renderPage();
    if (img.isNull()) {
        painter.fillRect(area, Qt::white);
        return;
    }
    painter.drawImage(area.topLeft(), img, area);
}

void TPrintForm::reportPaintFailure(const QString& what)
{
    // Told once until the next refresh; a message box in the middle of a
    // paint would only bring the next paint.
    if (failureShown_)
        return;
    failureShown_ = true;
    const QString text = QStringLiteral("Siden kan ikke vises: %1.").arg(what);
    // A zero timer opens the message box after the paint event has returned, not inside it.
    QTimer::singleShot(0, this, [this, text] { platform::showMessage(text, {}, this); });
}

void TPrintForm::PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos)
{
    if (button != Qt::LeftButton)
        return;
    // A click zooms in around the point clicked, with Shift out.
    if (mods & Qt::ShiftModifier) {
        // Shift: the largest step below the current zoom, or the first step when none is; the 1e-9
        // keeps a zoom equal to a step from counting as below it. E.g. zoom 0.8 goes to 0.75 with
        // Shift and to 1.0 without.
        double next = kZoomSteps[0];
        for (int i = kZoomStepCount - 1; i >= 0; --i)
            if (kZoomSteps[i] < zoom_ - 1e-9) {
                next = kZoomSteps[i];
                break;
            }
        zoomAround(next, pos);
    } else {
        // Without Shift: the smallest step above the current zoom, or the last step, 2.0, when
        // none is.
        double next = kZoomSteps[kZoomStepCount - 1];
        for (int i = 0; i < kZoomStepCount; ++i)
            if (kZoomSteps[i] > zoom_ + 1e-9) {
                next = kZoomSteps[i];
                break;
            }
        zoomAround(next, pos);
    }
}

void TPrintForm::zoomAround(double zoom, const QPoint& surfacePos)
{
    // Keeps the clicked page point under the pointer. E.g. clicked at surface x 400, shown at
    // viewport x 150, zoom 1 to 1.25: the point moves to x 500, so the scroll bar goes to 350. The
    // scroll bars clamp values outside their range.
    const double old = zoom_;
    const QPoint inView = PaintBox->mapTo(ScrollBox->viewport(), surfacePos);
    setZoom(zoom);
    const double f = zoom_ / old;
    ScrollBox->horizontalScrollBar()->setValue(static_cast<int>(surfacePos.x() * f) - inView.x());
    ScrollBox->verticalScrollBar()->setValue(static_cast<int>(surfacePos.y() * f) - inView.y());
}

void TPrintForm::Oppdater1Click()
{
    // Clears failureShown_ so that a failure on the next paint is told again.
    failureShown_ = false;
    PaintBox->update();
}

void TPrintForm::Utskrift1Click()
{
    // Repaints afterwards, as renderPage draws nothing while the service state says it is
    // printing.
    utskrift::PrintPage();
    PaintBox->update();
}

void TPrintForm::Zoomin1Click()
{
    // The next step above the current zoom, or kMaxZoom past the last; Zoomut1Click mirrors this,
    // ending at kMinZoom, 0.1, below the first step.
    for (int i = 0; i < kZoomStepCount; ++i)
        if (kZoomSteps[i] > zoom_ + 1e-9) {
            setZoom(kZoomSteps[i]);
            return;
        }
    setZoom(kMaxZoom);
}

void TPrintForm::Zoomut1Click()
{
    for (int i = kZoomStepCount - 1; i >= 0; --i)
        if (kZoomSteps[i] < zoom_ - 1e-9) {
            setZoom(kZoomSteps[i]);
            return;
        }
    setZoom(kMinZoom);
}

void TPrintForm::Helsiden1Click()
{
    // maximumViewportSize is the room with no scroll bars shown. The smaller of the two ratios
    // makes both sides fit; an empty page returns before any division by zero.
    const QSize room = ScrollBox->maximumViewportSize();
    if (page_.isEmpty())
        return;
    setZoom(std::min(static_cast<double>(room.width()) / page_.width(),
                     static_cast<double>(room.height()) / page_.height()));
}

void TPrintForm::Sidebredde1Click()
{
    const QSize room = ScrollBox->maximumViewportSize();
    if (page_.isEmpty())
        return;
    // The page will be taller than the window: leave room for the scroll bar.
    const int bar = ScrollBox->verticalScrollBar()->sizeHint().width();
    // E.g. 554 pixels of room less a 17-pixel bar, over a 1050-pixel page, gives a zoom of about
    // 0.51.
    setZoom(static_cast<double>(room.width() - bar) / page_.width());
}

void TPrintForm::Roter1Click()
{
    utskrift::ServiceState& s = utskrift::state();
    // Turns the shared page state, then lays out again at once so the surface takes the turned
    // page's size before the repaint.
    s.Landscape = !s.Landscape;
    try {
        utskrift::PageDrawing sizing(nullptr, s.Printing);
        utskrift::PageGeometry(sizing, this);
    } catch (const std::exception& e) {
        reportPaintFailure(QString::fromLocal8Bit(e.what()));
    }
    PaintBox->update();
}

void TPrintForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    utskrift::ServiceState& s = utskrift::state();
    // The orientation is read from the settings on every show, replacing one turned with Roter1
    // earlier; only the first show fits the page width.
    s.Landscape = ReadBool(QStringLiteral("RotatedView"));
    try {
        utskrift::PageDrawing sizing(nullptr, s.Printing);
        utskrift::PageGeometry(sizing, this);
    } catch (const std::exception& e) {
        reportPaintFailure(QString::fromLocal8Bit(e.what()));
    }
    if (!shownOnce_) {
        shownOnce_ = true;
        Sidebredde1Click();
    }
}
