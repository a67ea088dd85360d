// SPDX-License-Identifier: MIT
#pragma once
// Check buttons whose accessible "toggle" and "press" actions are a click:
// the button changes state and emits clicked(), exactly as under the mouse,
// so that handlers listening to clicked() also run for a screen reader or
// a switch device. The program's own setChecked() stays silent.
class QAbstractButton;

void makeAccessibleToggleAClick(QAbstractButton* button);
