// SPDX-License-Identifier: MIT
#include "main/ui/qttranslation.h"

#include <QCoreApplication>
#include <QTranslator>

// The C/POSIX locale counts as Norwegian here, so a machine without a set language still gets
// Norwegian dialogs.
bool wantsNorwegianQtTexts(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::C:
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
        return true;
    default:
        return false;
    }
}

bool installQtTranslation(QCoreApplication& app, const QLocale& locale)
{
    if (!wantsNorwegianQtTexts(locale))
        return false;
    // The translator is deleted again if loading or installing fails, so no unused translator
    // stays attached to `app`.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/translations/qtbase_nb.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
