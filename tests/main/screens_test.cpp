// SPDX-License-Identifier: MIT
// Paints every tab of the main window after a finished run and a sweep. The
// pictures are written when LYN_SCREENSHOT_DIR names a folder (the README's
// screenshots come from here); the test itself checks that each tab paints.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/hs_reg.h"
#include "main/detailtab.h"
#include "main/filform.h"

namespace {

// The controls of `page` that do not lie whole on it: the children of the
// tab that fills the page, by object name or class.
QStringList cutOff(QWidget* page)
{
    QStringList cut;
    for (QWidget* tab : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        for (QWidget* w : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            if (!page->rect().contains(r))
                cut << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
                           QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
    return cut;
}

TEST(Screens, EveryTabPaintsAfterARunAndASweep)
{
    resetSettingsForTests();
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lynXXXXXX") : QString());
    TFilForm form;
    form.show();
    form.Kildevalg->setCurrentIndex(0);
    form.eBane->setEditText(dir.path());
    form.FullBlokkKnappClick();  // fills the eight series of the monitor
    form.StardardTestKnappClick();
    form.eRepeat->setText(QStringLiteral("4"));
    form.detailTab->blockLatencyBox->setChecked(true);  // the latency table at its fullest
    form.SpeedButton10Click();
    const QString out = qEnvironmentVariable("LYN_SCREENSHOT_DIR");
    const QStringList names{"logg", "blokktest", "soketid", "system", "printer", "monitor", "intervalltest", "manuell", "detaljer"};
    for (int i = 0; i < form.PageControl->count(); ++i) {
        form.PageControl->setCurrentIndex(i);
        const QPixmap shot = form.grab();
        EXPECT_FALSE(shot.isNull());
        // The window keeps its size under two rows of tabs, and every
        // control of the tab is whole on its page.
        EXPECT_EQ(form.frameGeometry().size(), QSize(587, 394)) << names[i].toStdString();
        for (const QString& cut : cutOff(form.PageControl->currentWidget()))
            ADD_FAILURE() << names[i].toStdString() << ": " << cut.toStdString();
        if (!out.isEmpty())
            shot.save(QDir(out).filePath(names[i] + QStringLiteral(".png")));
    }
    // The Detaljer tab's latency page.
    form.PageControl->setCurrentWidget(form.DetaljerSide);
    form.detailTab->latencyButton->setChecked(true);
    const QPixmap latency = form.grab();
    EXPECT_FALSE(latency.isNull());
    EXPECT_EQ(form.frameGeometry().size(), QSize(587, 394));
    if (!out.isEmpty())
        latency.save(QDir(out).filePath(QStringLiteral("detaljer-ventetid.png")));
}

}  // namespace
