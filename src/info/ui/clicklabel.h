// SPDX-License-Identifier: MIT
#pragma once
// A label that acts on a click or a double-click. Link labels also take
// the keyboard focus, and Enter or Space acts as a click.
#include <QLabel>

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);
    // Navy text, the hand cursor, keyboard focus by Tab; a screen reader
    // is told it is a link and can follow it.
    void makeLink();
    bool isLink() const { return link_; }
    // Acts as a click on the label.
    void activate() { emit clicked(); }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool link_ = false;
};
