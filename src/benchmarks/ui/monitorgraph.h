// SPDX-License-Identifier: MIT
#pragma once
// Drawing of the throughput graph of the "Monitor" tab: the gray frame, the
// dotted grid of labelled rate lines and the eight colored series of rates.
// Kept free of widgets so that it can be drawn into an image.
#include <QColor>
#include <QString>
#include <cstdint>

class QPainter;
struct MonitorState;

// The horizontal grid: a line every `step` KB/s, `lines` of them up to M.
struct MonitorGrid {
    int64_t step;
    int32_t lines;
};
// The grid for scale top M and D KB/s per pixel row when a label is
// `labelHeight` rows high: the smallest step of 1000 x {1, 2, 5} x 10^k
// whose lines stand at least a label's height apart.
MonitorGrid monitorGrid(int32_t M, int32_t D, int labelHeight);

// The graph in words, for a screen reader: the current series, its last
// rate and all the rates it shows.
QString monitorGraphText(const MonitorState& state);

// Pen color of series 0 to 7 (the color squares of the legend too).
QColor monitorSeriesColor(int series);

// Draws the whole graph for a paint box of W x H pixels. `grafH` is the
// text of the height field "Høyde:"; the text it should show afterwards is
// returned (the best sample of the current series when that lies above the
// typed height, otherwise `grafH` unchanged). A box of 30 pixels height or
// less gets its frame only: there is no room for a scale.
QString TegnGraf(QPainter& p, int W, int H, MonitorState& state, const QString& grafH);
