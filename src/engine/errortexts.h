// SPDX-License-Identifier: MIT
#pragma once
// Norwegian texts for the result codes of the test-file operations, indexed
// by code: the items of the error box on the "Blokktest" tab and the end of
// the second error line of a failed run.
#include <QString>
#include <QStringList>

constexpr int kIoErrorCount = 217;  // codes 0 to 216

const QStringList& IoErrorTexts();
// The text of a code; empty for a code outside 0 to 216.
QString IoErrorText(int code);
