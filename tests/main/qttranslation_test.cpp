// SPDX-License-Identifier: MIT
// Qt's own dialogs speak Norwegian when the program does.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "main/ui/qttranslation.h"

namespace {

// Checks which locales wantsNorwegianQtTexts accepts, where the C locale counts as Norwegian, and
// what installing Qt's Norwegian translation changes in Qt's own widgets. The fixture installs it
// for nb_NO before each test and deletes every QTranslator that is a direct child of qApp
// afterwards, so translated and untranslated tests can share one process in any order. The message
// box and the non-native save dialog are shown and events processed before their texts are read.
// The en_GB case checks that nothing is installed and Qt's English remains.
TEST(QtTranslation, NorwegianAndCLocalesGetNorwegianQtTexts)
{
    struct Case {
        const char* locale;
        bool norwegian;
    };
    for (const Case c : {Case{"nb_NO", true}, Case{"nn_NO", true}, Case{"no", true}, Case{"C", true},
                         Case{"en_US", false}, Case{"sv_SE", false}, Case{"da_DK", false}, Case{"de_DE", false}})
        EXPECT_EQ(wantsNorwegianQtTexts(QLocale(QString::fromLatin1(c.locale))), c.norwegian) << c.locale;
}

// Installs the translation for one test and takes it away afterwards, so
// other tests see Qt's own texts.
class InstalledTranslation : public ::testing::Test {
protected:
    // The ASSERT stops the test before its body when installation returns false.
    void SetUp() override { ASSERT_TRUE(installQtTranslation(*qApp, QLocale(QStringLiteral("nb_NO")))); }
    // Only direct children of qApp are deleted, which is where the tests expect
    // installQtTranslation to place its translators.
    void TearDown() override { qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)); }
};

TEST_F(InstalledTranslation, MessageBoxButtonsAreNorwegian)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Lynmaler"), QStringLiteral("Fortsette?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nei"));
    // "OK" is the same in Norwegian, so this only checks that the button exists with that text.
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Avbryt"));
    EXPECT_EQ(box.button(QMessageBox::Close)->text(), QStringLiteral("Lukk"));
}

TEST_F(InstalledTranslation, SaveDialogIsNorwegian)
{
    QFileDialog dialog(nullptr, QStringLiteral("Lagre logg"));
    // Qt's own dialog, not the platform's, is used so its labels and button box can be found by
    // object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QApplication::processEvents();
    auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Fil&navn:"));
    auto* type = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->text(), QStringLiteral("Filtype:"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Lagre"));
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Avbryt"));
}

TEST(QtTranslation, AnEnglishLocaleKeepsQtsTexts)
{
    // en_GB must return false and leave no translator among qApp's direct children.
    EXPECT_FALSE(installQtTranslation(*qApp, QLocale(QStringLiteral("en_GB"))));
    EXPECT_TRUE(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).isEmpty());
    // With nothing installed, "Cancel" in the QPlatformTheme context comes back unchanged.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
