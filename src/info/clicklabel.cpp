/*
 * Turns mouse and key input into the clicked and doubleClicked signals. A left release inside the
 * label emits clicked, and a left double-click emits doubleClicked. Enter, Return and Space emit
 * clicked only on labels that take focus, which makeLink sets up, since a QLabel takes no focus by
 * default.
 */
#include "info/clicklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {}

void ClickLabel::makeLink()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // A release outside the label, for example after the press was dragged off it, is no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* e)
{
    // A focused link swallows these keys, so pressing Enter on it does not also press the dialog's
    // default button.
    if (focusPolicy() != Qt::NoFocus &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}
