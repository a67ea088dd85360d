#pragma once
// A filled rectangle with a thin outline, the bars and marks of the speed
// bar panel and the colour squares of the graph legend.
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
