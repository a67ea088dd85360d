// SPDX-License-Identifier: MIT
#pragma once
// A tab bar that puts its tabs on as many rows as its width needs, so that
// every tab is in sight and one click away; Qt's own bar scrolls instead.
// The tabs keep their order, row after row; rows are filled evenly and, when
// there is more than one, stretched to the bar's full width. The bar is one
// focus stop whose arrow keys and Home/End move between tabs; Ctrl+Tab,
// Ctrl+Shift+Tab and Ctrl+PgDown/PgUp do so from anywhere in its window.
// A screen reader sees a page tab list holding page tabs.
#include <QString>
#include <QWidget>
#include <vector>

class QStyleOptionTab;

class RowTabBar : public QWidget {
    Q_OBJECT
public:
    explicit RowTabBar(QWidget* parent = nullptr);

    // Appends a tab with `text`; returns its index. The first tab becomes current.
    int addTab(const QString& text);
    int count() const { return static_cast<int>(texts_.size()); }
    QString tabText(int index) const;
    // The caption as drawn: shortened with "…" only where the bar is
    // narrower than the tab.
    QString shownText(int index) const;
    int currentIndex() const { return current_; }
    // Where tab `index` is, in the bar's coordinates; empty for no such tab.
    QRect tabRect(int index) const;
    // The tab under `pos` (bar coordinates), or -1.
    int tabAt(const QPoint& pos) const;
    // The rows the tabs take at the bar's width.
    int rowCount() const;
    // The row tab `index` is on, counted from the top; -1 for no such tab.
    int rowOf(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

public slots:
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    struct Placement {
        std::vector<QRect> rects;  // one a tab
        std::vector<int> rows;     // the row of each tab
        int rowCount = 0;
        int height = 0;
    };
    // Where the tabs go at `width`.
    Placement place(int width) const;
    // The size a tab's caption asks for.
    QSize tabSizeHint(int index) const;
    int rowHeight() const;
    void initStyleOption(QStyleOptionTab* option, int index) const;
    void relayout();
    // Moves to the tab `step` places on, wrapping round at the ends when `wrap`.
    void moveBy(int step, bool wrap);

    std::vector<QString> texts_;
    Placement placement_;
    int current_ = -1;
    int hovered_ = -1;
};
