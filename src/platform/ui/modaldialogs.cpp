// SPDX-License-Identifier: MIT
#include "platform/ui/modaldialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace platform {

void closeModalDialogs()
{
    // A dialog may open another as it closes; a few rounds are enough, and a
    // dialog that refuses to close does not hold us here.
    for (int round = 0; round < 8; ++round) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        if (QApplication::activeModalWidget() == w && w->isVisible())
            w->hide();
    }
}

}  // namespace platform
