// SPDX-License-Identifier: MIT
// What the main window remembers between program runs: the paths used as
// targets, the text of the path box, the source choice and its placement.
#include <QComboBox>

#include "common/hs_reg.h"
#include "common/ui/windowplacement.h"
#include "log/ui/historytable.h"
#include "main/ui/detailtab.h"
#include "log/ui/resultswindow.h"
#include "main/ui/filform.h"
#include "platform/codepage.h"
#include "platform/environment.h"

namespace {
const QString kRecentSection = QStringLiteral("LYNMALER_URL");
const QString kSection = QStringLiteral("Lynmaler");
const QString kWindowName = QStringLiteral("LYNMALER");
constexpr int kRecentCount = 9;
constexpr int kOuterWidth = 587;
constexpr int kOuterHeight = 394;
}  // namespace

void TFilForm::loadRememberedPaths()
{
    for (int n = 1; n <= kRecentCount; ++n) {
        const QString path = platform::ansiText(GetRecentEntry(kRecentSection, n), 255);
        if (!path.isEmpty())
            eBane->addItem(path);
    }
}

void TFilForm::rememberPath(const QString& typed) { AddRecentEntry(kRecentSection, typed); }

void TFilForm::FormShow()
{
    const bool shownMaximized = windowState() & Qt::WindowMaximized;
    LoadWindowPlacement(this, kWindowName, QString());
    // The outer size is fixed; the frame the window manager adds is taken off.
    const int frameW = frameGeometry().width() - width();
    const int frameH = frameGeometry().height() - height();
    // Resizing would end a maximized state; the normal size is set and the
    // state given back.
    const Qt::WindowStates restored = windowState();
    const QPoint framePosition = frameGeometry().topLeft();
    resize(kOuterWidth - frameW, kOuterHeight - frameH);
    // The resize put the client area where the frame should be.
    PlaceFrame(this, framePosition);
    if (shownMaximized || (restored & Qt::WindowMaximized))
        setWindowState(windowState() | Qt::WindowMaximized);
    const SectionScope section(kSection);
    const QString remembered = ReadString(QStringLiteral("LynMaler_Folder"));
    eBane->setEditText(remembered);
    // Nothing remembered, or no drive to offer: the path box, on the
    // user's home folder when it holds nothing else; never the root or
    // another folder of the system's.
    if (remembered.isEmpty() || mounts_.isEmpty()) {
        if (remembered.isEmpty())
            eBane->setEditText(platform::envUserProfile());
        showSourceKind(0);
    } else {
        showSourceKind(1);  // the drive box, as the window is made
    }
}

void TFilForm::FormClose()
{
    // Closing it keeps its size.
    if (resultsWindow_ && resultsWindow_->isVisible())
        resultsWindow_->close();
    // Rows a save could not write get one more try; what is still not
    // saved is told once.
    if (loading_)
        waitForHistory();
    if (historyLoaded_)
        detailTab->history->saveAtClose();
    const SectionScope section(kSection);
    WriteString(QStringLiteral("LynMaler_Folder"), eBane->currentText());
    WriteInteger(QStringLiteral("LynMaler_Kildevalg"), Kildevalg->currentIndex());
    SaveWindowPlacement(this, kWindowName, QString());
}
