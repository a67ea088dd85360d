// SPDX-License-Identifier: MIT
#pragma once
// The window fonts are asked for by their Windows names; fontconfig knows
// metric-compatible faces for Arial and Courier New but not for the old
// bitmap faces, so those are pointed at the Liberation faces here.
namespace platform {
void installFontSubstitutes();
}
