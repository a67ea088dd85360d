#pragma once
// A label that acts on a click or a double-click. Link labels also take
// the keyboard focus, and Enter or Space acts as a click.
#include <QLabel>

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);
    // Navy text, the hand cursor, keyboard focus by Tab.
    void makeLink();

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
