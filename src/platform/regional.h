// SPDX-License-Identifier: MIT
#pragma once
// Dates and times in the user's regional formats. A system locale of C or
// POSIX is taken as Norwegian Bokmål: dd.MM.yyyy and HH:mm:ss.
#include <QLocale>
#include <QString>

#include "platform/clock.h"

namespace platform {

QLocale userLocale();
QString shortDateFormat();
QString longTimeFormat();

QString shortDateText(DateTime value);
QString longTimeText(DateTime value);
// Short date, a blank, long time.
QString dateTimeText(DateTime value);

}  // namespace platform
