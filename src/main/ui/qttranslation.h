// SPDX-License-Identifier: MIT
#pragma once
// Norwegian texts for Qt's own dialogs (print, page setup, file dialogs,
// message box buttons, the context menus of text boxes). The program speaks
// Norwegian Bokmål; Qt's standard dialogs would otherwise speak English.
#include <QLocale>

class QCoreApplication;

// True when Qt's texts are to be Norwegian under `locale`: a Norwegian
// locale, or the C/POSIX locale, under which the program keeps its own
// language.
bool wantsNorwegianQtTexts(const QLocale& locale);

// Installs the embedded Bokmål translation of Qt's texts on `app` when
// `locale` asks for it. The translator belongs to `app`. Returns whether a
// translation was installed.
bool installQtTranslation(QCoreApplication& app, const QLocale& locale = QLocale::system());
