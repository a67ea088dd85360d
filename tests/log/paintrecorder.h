// SPDX-License-Identifier: MIT
#pragma once
// A paint device that records what a painter draws on it: the shape or
// text, its coordinates and the pen, brush, font and transform in force.
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTextItem>
#include <QTransform>
#include <vector>

// One recorded drawing call. The kind decides which fields hold data: Line, Polyline and Polygon
// fill points; Rect, Ellipse and Path fill rect; Text fills text and pos. Pen, brush, font and
// transform are the engine's state at the time of the call, except that a Text op takes the text
// item's own font.
struct PaintOp {
    enum Kind { Line, Rect, Ellipse, Polyline, Polygon, Path, Text } kind;
    std::vector<QPointF> points;  // line ends, polygon points
    // For a Path this is only the path's bounding rectangle, so the path's own elements are not
    // kept.
    QRectF rect;
    QString text;
    QPointF pos;  // baseline start of a text
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
};

// What was drawn, in order.
struct Recording {
    std::vector<PaintOp> ops;

    // Returns pointers into ops in recording order. They stay valid only while ops is not grown or
    // destroyed, so take them after drawing has ended.
    std::vector<const PaintOp*> of(PaintOp::Kind k) const
    {
        std::vector<const PaintOp*> r;
        for (const auto& o : ops)
            if (o.kind == k)
                r.push_back(&o);
        return r;
    }
    // Finds only the first Text op whose string matches exactly; a later drawing of the same
    // string is never returned. Returns nullptr when there is no match.
    const PaintOp* text(const QString& t) const
    {
        for (const auto& o : ops)
            if (o.kind == PaintOp::Text && o.text == t)
                return &o;
        return nullptr;
    }
};

// The engine appends to this object's own ops, so after a painter ends, the recorder itself holds
// the list. Copying it as a Recording keeps only the ops.
class PaintRecorder : public QPaintDevice, public Recording {
public:
    // By default the page is 1050 by 1485 pixels at 96 dpi. The engine keeps this pointer so that
    // it can append to ops.
    explicit PaintRecorder(QSize size = {1050, 1485}, int dpi = 96) : size_(size), dpi_(dpi), engine_(this) {}
    // The const_cast is needed because QPaintDevice declares paintEngine const. Every painter on
    // this device gets the same engine.
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }

protected:
    // Millimetres come from pixels in integer arithmetic, as pixels × 25.4 / dpi, truncated. For
    // example, 1050 × 254 / 960 gives 277, and 1485 × 254 / 960 gives 392.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / (dpi_ * 10);
        case PdmHeightMM: return size_.height() * 254 / (dpi_ * 10);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return dpi_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        // Any metric not listed above reports 0.
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature lets QPainter hand its calls to this engine as they are made,
        // instead of emulating features the engine lacks.
        explicit Engine(PaintRecorder* r) : QPaintEngine(QPaintEngine::AllFeatures), r_(r) {}
        // begin and end accept any device and keep no state. Recording happens only in the draw
        // calls.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        // QPainter reports only what has changed, so each part is cached here and stamped onto
        // later ops by make. Any other dirty flag, such as clip or opacity, is ignored.
        void updateState(const QPaintEngineState& st) override
        {
            if (st.state() & DirtyPen) pen_ = st.pen();
            if (st.state() & DirtyBrush) brush_ = st.brush();
            if (st.state() & DirtyFont) font_ = st.font();
            if (st.state() & DirtyTransform) transform_ = st.transform();
        }
        PaintOp make(PaintOp::Kind k)
        {
            // Aggregate order: kind, then empty points, rect, text and pos, then the cached pen,
            // brush, font and transform.
            PaintOp o{k, {}, {}, {}, {}, pen_, brush_, font_, transform_};
            return o;
        }
        // Each line becomes its own op with both ends in points, so n lines give n ops.
        void drawLines(const QLineF* lines, int n) override
        {
            for (int i = 0; i < n; ++i) {
                PaintOp o = make(PaintOp::Line);
                o.points = {lines[i].p1(), lines[i].p2()};
                r_->ops.push_back(o);
            }
        }
        void drawRects(const QRectF* rects, int n) override
        {
            for (int i = 0; i < n; ++i) {
                PaintOp o = make(PaintOp::Rect);
                o.rect = rects[i];
                r_->ops.push_back(o);
            }
        }
        void drawEllipse(const QRectF& rect) override
        {
            PaintOp o = make(PaintOp::Ellipse);
            o.rect = rect;
            r_->ops.push_back(o);
        }
        void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override
        {
            // Only PolylineMode counts as a polyline. Every other mode, such as OddEven, Winding
            // or Convex, is recorded as Polygon.
            PaintOp o = make(mode == PolylineMode ? PaintOp::Polyline : PaintOp::Polygon);
            o.points.assign(pts, pts + n);
            r_->ops.push_back(o);
        }
        void drawPath(const QPainterPath& path) override
        {
            PaintOp o = make(PaintOp::Path);
            o.rect = path.boundingRect();
            r_->ops.push_back(o);
        }
        // p is the baseline start that QPainter passes in. The font is taken from the text item,
        // overriding the cached state font.
        void drawTextItem(const QPointF& p, const QTextItem& ti) override
        {
            PaintOp o = make(PaintOp::Text);
            o.text = ti.text();
            o.pos = p;
            o.font = ti.font();
            r_->ops.push_back(o);
        }
        // Pixmaps are accepted but leave no op.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    private:
        // Back pointer to the owning recorder, set once at construction.
        PaintRecorder* r_;
        QPen pen_;
        QBrush brush_;
        QFont font_;
        QTransform transform_;
    };

    QSize size_;
    int dpi_;
    Engine engine_;
};
