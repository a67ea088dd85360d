// SPDX-License-Identifier: MIT
#pragma once
// The preview window of the page printing service: the page surface in a
// scroll box, with a pop-up menu to refresh, print, zoom and turn the page,
// and a tool bar to zoom, print and close. Keys: + and - zoom, Ctrl+P
// prints, F5 refreshes, Escape closes.
// Every paint of the surface lays out a fresh page (PageGeometry, not
// printing) and runs the registered page routine on it.
#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>

#include "log/ui/pagedrawing.h"

class QAction;
class QMenu;
class QPrinter;
class QScrollArea;
class QToolBar;

class TPrintForm : public QWidget {
    Q_OBJECT
public:
    // The preview draws at 96 dots per inch, the resolution its font sizes
    // are worked out for.
    static constexpr int kDotsPerMeter = utskrift::kPreviewDotsPerMeter;

    explicit TPrintForm(QWidget* parent = nullptr);  // FormCreate
    ~TPrintForm() override;                           // FormDestroy

    // The printer setup dialog shown before printing; true when the user
    // confirms. Tests replace it.
    std::function<bool(QPrinter&)> PrinterSetupDialog1;

    // Size of the page in preview pixels (5 per mm), before zooming.
    void setPageSize(QSize size);
    QSize pageSize() const { return page_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

    // The page as the surface shows it now, drawn by the page routine.
    QImage renderPage();

    QScrollArea* ScrollBox = nullptr;
    QWidget* PaintBox = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Oppdater1 = nullptr;
    QAction* Utskrift1 = nullptr;
    QMenu* Zoom1 = nullptr;
    QAction* Zoomin1 = nullptr;
    QAction* Zoomut1 = nullptr;
    QAction* Helsiden1 = nullptr;
    QAction* Sidebredde1 = nullptr;
    QAction* Roter1 = nullptr;
    // The tool bar shows Zoomin1, Zoomut1, Utskrift1 and Lukk1.
    QToolBar* Verktoy = nullptr;
    QAction* Lukk1 = nullptr;

    static const double kZoomSteps[];
    static const int kZoomStepCount;

public slots:
    void Oppdater1Click();
    void Utskrift1Click();
    void Zoomin1Click();
    void Zoomut1Click();
    void Helsiden1Click();
    void Sidebredde1Click();
    void Roter1Click();

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    friend class PageSurface;
    void PaintBoxPaint(QPainter& painter, const QRect& area);
    void PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos);
    void zoomAround(double zoom, const QPoint& surfacePos);
    void reportPaintFailure(const QString& what);

    QSize page_{1050, 1485};
    double zoom_ = 1.0;
    bool shownOnce_ = false;
    bool failureShown_ = false;
};
