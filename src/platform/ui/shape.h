// SPDX-License-Identifier: MIT
#pragma once
// A filled rectangle, square or with rounded corners: the scale bars and
// the speed bar of the transfer panel. A solid one has a black outline; a
// hatched one is outlined in its own color and lets what lies under it
// show through. A width of nothing hides it.
#include <QColor>
#include <QWidget>

class Shape : public QWidget {
public:
    Shape(const QColor& fill, QWidget* parent, Qt::BrushStyle style = Qt::SolidPattern, bool rounded = false);
    void setWidth(int w);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    Qt::BrushStyle style_;
    bool rounded_;
};
