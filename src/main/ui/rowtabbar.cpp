// SPDX-License-Identifier: MIT
#include "main/ui/rowtabbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Pixels a row adds to its line of text.
constexpr int kRowPadding = 6;
}  // namespace

// ---------------------------------------------------------------------------
// What a screen reader sees: the bar as a page tab list, each tab a page tab
// with its caption as name, selected when current, and a press action that
// makes it current.

namespace {

class RowTabInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowTabInterface(RowTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return bar_ ? QAccessible::queryAccessibleInterface(bar_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? bar_->tabText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = bar_->currentIndex() == index_;
        s.focused = s.selected && bar_->hasFocus();
        s.disabled = !bar_->isEnabled();
        s.invisible = !bar_->isVisible();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (isValid() && bar_->isEnabled() && action == pressAction())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return index_; }
    const RowTabBar* bar() const { return bar_; }

private:
    QPointer<RowTabBar> bar_;
    int index_;
};

class RowTabBarInterface : public QAccessibleWidget {
public:
    explicit RowTabBarInterface(RowTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~RowTabBarInterface() override
    {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    RowTabBar* bar() const { return static_cast<RowTabBar*>(widget()); }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        while (ids_.size() <= static_cast<std::size_t>(index)) {
            auto* tab = new RowTabInterface(bar(), static_cast<int>(ids_.size()));
            ids_.push_back(QAccessible::registerAccessibleInterface(tab));
        }
        return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* tab = dynamic_cast<const RowTabInterface*>(child);
        return tab && tab->bar() == bar() ? tab->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return child(bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* rowTabBarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("RowTabBar") && object && object->isWidgetType())
        return new RowTabBarInterface(static_cast<RowTabBar*>(object));
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

RowTabBar::RowTabBar(QWidget* parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(rowTabBarFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::TabFocus);
    // The next and the previous tab from anywhere in the window, as with
    // Qt's tab widget from within its pages.
    auto shortcut = [this](QKeyCombination keys, int step) {
        auto* s = new QShortcut(QKeySequence(keys), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, step] { moveBy(step, true); });
    };
    shortcut(Qt::CTRL | Qt::Key_Tab, 1);
    shortcut(Qt::CTRL | Qt::Key_PageDown, 1);
    shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1);
    shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1);
    shortcut(Qt::CTRL | Qt::Key_PageUp, -1);
    setAttribute(Qt::WA_Hover);
    // As high as the rows need at the width the bar is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int RowTabBar::addTab(const QString& text)
{
    texts_.push_back(text);
    if (current_ < 0)
        current_ = 0;
    relayout();
    return count() - 1;
}

QString RowTabBar::tabText(int index) const
{
    return index >= 0 && index < count() ? texts_[static_cast<std::size_t>(index)] : QString();
}

QString RowTabBar::shownText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    QStyleOptionTab opt;
    initStyleOption(&opt, index);
    return opt.text;
}

QRect RowTabBar::tabRect(int index) const
{
    return index >= 0 && index < count() ? placement_.rects[static_cast<std::size_t>(index)] : QRect();
}

int RowTabBar::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

int RowTabBar::rowCount() const { return placement_.rowCount; }

int RowTabBar::rowOf(int index) const
{
    return index >= 0 && index < count() ? placement_.rows[static_cast<std::size_t>(index)] : -1;
}

void RowTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == current_)
        return;
    current_ = index;
    update();
    if (QAccessible::isActive()) {
        if (hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(index);
            QAccessible::updateAccessibility(&focus);
        }
        QAccessibleEvent selection(this, QAccessible::Selection);
        selection.setChild(index);
        QAccessible::updateAccessibility(&selection);
    }
    emit currentChanged(index);
}

void RowTabBar::moveBy(int step, bool wrap)
{
    if (count() == 0)
        return;
    int next = current_ + step;
    if (wrap)
        next = (next % count() + count()) % count();
    setCurrentIndex(std::clamp(next, 0, count() - 1));
}

// ---------------------------------------------------------------------------
// Placement

QSize RowTabBar::tabSizeHint(int index) const
{
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = tabText(index);
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    const QFontMetrics fm = fontMetrics();
    // The caption's width in whole pixels, rounded up: a tab exactly as wide
    // as the rounded advance can still be a fraction short, and the caption
    // is then shortened.
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(opt.text))) + 1;
    const QSize contents(textWidth + hframe, fm.height() + vframe);
    QSize size = style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, this);
    // The room the style leaves for the caption in a tab of that size may
    // be a few pixels short of it (a current tab is drawn shifted, a tab
    // at either end of its row framed apart), which would shorten it to
    // "Lo…": the tab is made as much wider as the caption still needs, in
    // the narrowest of those places.
    int shortest = size.width();
    for (const auto position : {QStyleOptionTab::Beginning, QStyleOptionTab::Middle, QStyleOptionTab::End,
                                QStyleOptionTab::OnlyOneTab})
        for (const bool selected : {false, true}) {
            QStyleOptionTab o = opt;
            o.rect = QRect(QPoint(0, 0), size);
            o.position = position;
            if (selected)
                o.state |= QStyle::State_Selected;
            shortest = std::min(shortest, style()->subElementRect(QStyle::SE_TabBarTabText, &o, this).width());
        }
    if (shortest < textWidth)
        size.rwidth() += textWidth - shortest;
    return size;
}

int RowTabBar::rowHeight() const
{
    // Tight rows: a line of text with a little room above and below, the
    // style's own height where that is less. Two rows take little more
    // than Qt's one.
    int h = 0;
    for (int i = 0; i < count(); ++i)
        h = std::max(h, tabSizeHint(i).height());
    return std::min(h, fontMetrics().height() + kRowPadding);
}

RowTabBar::Placement RowTabBar::place(int width) const
{
    Placement p;
    const int n = count();
    if (n == 0)
        return p;
    width = std::max(width, 1);
    std::vector<int> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        w[static_cast<std::size_t>(i)] = std::min(tabSizeHint(i).width(), width);

    // The rows that tabs filled in order up to `limit` per row take: the
    // index of each row's first tab.
    auto rowStarts = [&](int limit) {
        std::vector<int> starts{0};
        int used = 0;
        for (int i = 0; i < n; ++i) {
            const int wi = w[static_cast<std::size_t>(i)];
            if (used > 0 && used + wi > limit) {
                starts.push_back(i);
                used = 0;
            }
            used += wi;
        }
        return starts;
    };
    std::vector<int> starts = rowStarts(width);
    const std::size_t rows = starts.size();
    if (rows > 1) {
        // As few rows as the width allows, as evenly filled as they go: the
        // narrowest limit that still needs no more rows.
        int lo = *std::max_element(w.begin(), w.end());
        int hi = width;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (rowStarts(mid).size() <= rows)
                hi = mid;
            else
                lo = mid + 1;
        }
        starts = rowStarts(lo);
    }

    const int h = rowHeight();
    p.rowCount = static_cast<int>(starts.size());
    p.height = p.rowCount * h;
    p.rects.resize(static_cast<std::size_t>(n));
    p.rows.resize(static_cast<std::size_t>(n));
    for (std::size_t r = 0; r < starts.size(); ++r) {
        const int first = starts[r];
        const int end = r + 1 < starts.size() ? starts[r + 1] : n;
        const int used = std::accumulate(w.begin() + first, w.begin() + end, 0);
        // More than one row: each stretched to the full width, so that the
        // rows line up; the spare pixels go one each to the first tabs.
        const int spare = p.rowCount > 1 ? width - used : 0;
        const int tabs = end - first;
        int x = 0;
        for (int i = first; i < end; ++i) {
            const int k = i - first;
            const int wi = w[static_cast<std::size_t>(i)] + spare / tabs + (k < spare % tabs ? 1 : 0);
            p.rects[static_cast<std::size_t>(i)] = QRect(x, static_cast<int>(r) * h, wi, h);
            p.rows[static_cast<std::size_t>(i)] = static_cast<int>(r);
            x += wi;
        }
    }
    return p;
}

void RowTabBar::relayout()
{
    const int before = placement_.height;
    placement_ = place(width());
    if (placement_.height != before)
        updateGeometry();
    update();
}

QSize RowTabBar::sizeHint() const
{
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w += tabSizeHint(i).width();
    return QSize(w, rowHeight());
}

QSize RowTabBar::minimumSizeHint() const
{
    int w = 0;
    for (int i = 0; i < count(); ++i)
        w = std::max(w, tabSizeHint(i).width());
    return QSize(std::min(w, 40), rowHeight());
}

int RowTabBar::heightForWidth(int width) const { return place(width).height; }

// ---------------------------------------------------------------------------
// Painting and input

void RowTabBar::initStyleOption(QStyleOptionTab* opt, int index) const
{
    opt->initFrom(this);
    opt->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt->shape = QTabBar::RoundedNorth;
    opt->rect = tabRect(index);
    opt->row = rowOf(index);
    const int row = rowOf(index);
    const bool first = index == 0 || rowOf(index - 1) != row;
    const bool last = index == count() - 1 || rowOf(index + 1) != row;
    opt->position = first && last ? QStyleOptionTab::OnlyOneTab
                    : first       ? QStyleOptionTab::Beginning
                    : last        ? QStyleOptionTab::End
                                  : QStyleOptionTab::Middle;
    if (index == current_) {
        opt->state |= QStyle::State_Selected;
        if (hasFocus())
            opt->state |= QStyle::State_HasFocus;
    }
    if (index == hovered_ && isEnabled())
        opt->state |= QStyle::State_MouseOver;
    if (!first && current_ == index - 1)
        opt->selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else if (!last && current_ == index + 1)
        opt->selectedPosition = QStyleOptionTab::NextIsSelected;
    else
        opt->selectedPosition = QStyleOptionTab::NotAdjacent;
    // A caption wider than its tab (a very narrow window) is shortened.
    opt->text = tabText(index);
    const QRect textRect = style()->subElementRect(QStyle::SE_TabBarTabText, opt, this);
    opt->text = fontMetrics().elidedText(opt->text, Qt::ElideRight, textRect.width(), Qt::TextShowMnemonic);
}

void RowTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    // The line the pages hang from, broken under the current tab when that
    // is on the bottom row.
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    base.rect = QRect(0, height() - overlap, width(), overlap);
    if (rowOf(current_) == rowCount() - 1)
        base.selectedTabRect = tabRect(current_);
    p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    // The current tab last, over its neighbours. Each stays in its own
    // place: a style draws the current tab reaching down into the page,
    // which on an upper row would cover the tab below it.
    auto draw = [&](int i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        p.save();
        p.setClipRect(opt.rect);
        p.drawControl(QStyle::CE_TabBarTab, opt);
        p.restore();
    };
    for (int i = 0; i < count(); ++i)
        if (i != current_)
            draw(i);
    if (current_ >= 0)
        draw(current_);
}

void RowTabBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const int i = tabAt(e->position().toPoint());
    if (i >= 0)
        setCurrentIndex(i);
}

void RowTabBar::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveBy(-1, false);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveBy(1, false);
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(count() - 1);
        break;
    default:
        e->ignore();
        return;
    }
}

bool RowTabBar::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter: {
        const int i = tabAt(static_cast<QHoverEvent*>(e)->position().toPoint());
        if (i != hovered_) {
            hovered_ = i;
            update();
        }
        break;
    }
    case QEvent::HoverLeave:
        hovered_ = -1;
        update();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void RowTabBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void RowTabBar::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        relayout();
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

void RowTabBar::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (QAccessible::isActive() && current_ >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current_);
        QAccessible::updateAccessibility(&focus);
    }
}
