// SPDX-License-Identifier: MIT
#pragma once
// Window placement in the user settings file, section "VINDU-" + name: the
// window's side of the settings store (common/hs_reg.h).
#include <QString>

class QPoint;
class QWidget;

void SaveWindowPlacement(QWidget* window, const QString& name, const QString& extra = QString());
// Restores the placement; returns the stored extra text ("Diverse"). With the
// option "OnlyPos" the saved size is not applied.
QString LoadWindowPlacement(QWidget* window, const QString& name, const QString& option = QString());
// Puts the window's frame (not its client area) at `framePosition`, also
// before the window manager has given it a frame. A resize after this
// places the client area there instead: resize first.
void PlaceFrame(QWidget* window, const QPoint& framePosition);
