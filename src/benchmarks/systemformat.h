// SPDX-License-Identifier: MIT
#pragma once
// Number-to-text for the result lines of the search-time test, the system
// benchmark and the printer test. The decimal separator is always a full
// stop, whatever the user's locale; a value exactly halfway rounds away
// from zero.
#include <QString>

// Fixed-point text of `value` with exactly `decimals` digits after the
// full stop (none and no full stop for 0), a leading minus when the rounded
// value is negative, padded on the left with blanks to at least `width`
// characters; a longer text is never cut.
QString FormatFixed(int width, int decimals, double value);

// FormatFixed, except: width and decimals both 0 give the shortest text
// (two decimals at most, no trailing zeros after the full stop, no lone
// full stop); width 100 gives the text without its padding.
QString FormatNumber(double value, int width, int decimals);
