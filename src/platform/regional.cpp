// SPDX-License-Identifier: MIT
#include "platform/regional.h"

namespace platform {

namespace {
// Turns DateTime values into date and time text in the user's locale, with fixed Norwegian Bokmål
// patterns when the system locale's language is C. The format functions choose a pattern and the
// text functions apply it through userLocale(), so the pattern and the month and day names always
// come from the same locale.
bool isPlainC(const QLocale& l)
{
    return l.language() == QLocale::C;
}
}  // namespace

QLocale userLocale()
{
    const QLocale sys = QLocale::system();
    return isPlainC(sys) ? QLocale(QLocale::NorwegianBokmal, QLocale::Norway) : sys;
}

QString shortDateFormat()
{
    if (isPlainC(QLocale::system()))
        return QStringLiteral("dd.MM.yyyy");
    return userLocale().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat()
{
    if (isPlainC(QLocale::system()))
        return QStringLiteral("HH:mm:ss");
    // A short time format without seconds gets them after the minutes, so "HH:mm" becomes
    // "HH:mm:ss"; a pattern without "mm" is left as it is.
    QString f = userLocale().timeFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1Char('s'))) {
        const qsizetype at = f.indexOf(QLatin1String("mm"));
        if (at >= 0)
            f.insert(at + 2, QLatin1String(":ss"));
    }
    return f;
}

QString shortDateText(DateTime value)
{
    return userLocale().toString(fromDateTime(value).date(), shortDateFormat());
}

QString longTimeText(DateTime value)
{
    return userLocale().toString(fromDateTime(value).time(), longTimeFormat());
}

QString dateTimeText(DateTime value)
{
    return shortDateText(value) + QLatin1Char(' ') + longTimeText(value);
}

}  // namespace platform
