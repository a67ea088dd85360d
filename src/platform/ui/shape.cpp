// SPDX-License-Identifier: MIT
#include "platform/ui/shape.h"

#include <QPainter>

Shape::Shape(const QColor& fill, QWidget* parent, Qt::BrushStyle style, bool rounded)
    : QWidget(parent), fill_(fill), style_(style), rounded_(rounded)
{
    // A hatched shape lets what lies under it show through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (style != Qt::SolidPattern)
        setAttribute(Qt::WA_NoSystemBackground);
}

void Shape::setWidth(int w)
{
    resize(std::max(w, 0), height());
    // A width of zero or less hides the shape and resizes it to zero width; the height is kept, so
    // only the width needs setting again to show it.
    setVisible(w > 0);
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(style_ == Qt::SolidPattern ? QPen(Qt::black) : QPen(fill_));
    p.setBrush(QBrush(fill_, style_));
    // The outline pen is one pixel wide and drawn on the rectangle's edge, so the rectangle is
    // shrunk by one on the right and bottom to keep that edge inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (rounded_)
        p.drawRoundedRect(r, 4, 4);
    else
        p.drawRect(r);
}
