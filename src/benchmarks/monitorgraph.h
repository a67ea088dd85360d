#pragma once
// Drawing of the throughput graph of the "Monitor" tab: the gray frame, the
// dotted grid of 1000 KB/s lines and the eight coloured series of rates.
// Kept free of widgets so that it can be drawn into an image.
#include <QColor>
#include <QString>

class QPainter;
struct MonitorState;

// Pen colour of series 0 to 7 (the colour squares of the legend too).
QColor monitorSeriesColour(int series);

// Draws the whole graph for a paint box of W x H pixels. `grafH` is the
// text of the height field "Høyde:"; the text it should show afterwards is
// returned (the best sample of the current series when that lies above the
// typed height, otherwise `grafH` unchanged). A box of 30 pixels height or
// less gets its frame only: there is no room for a scale.
QString TegnGraf(QPainter& p, int W, int H, MonitorState& state, const QString& grafH);
