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
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/hs_reg.h"
#include "main/detailtab.h"
#include "main/filform.h"

namespace {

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
        if (!out.isEmpty())
            shot.save(QDir(out).filePath(names[i] + QStringLiteral(".png")));
    }
    // The Detaljer tab's latency page.
    form.PageControl->setCurrentWidget(form.DetaljerSide);
    form.detailTab->latencyButton->setChecked(true);
    const QPixmap latency = form.grab();
    EXPECT_FALSE(latency.isNull());
    if (!out.isEmpty())
        latency.save(QDir(out).filePath(QStringLiteral("detaljer-ventetid.png")));
}

}  // namespace
