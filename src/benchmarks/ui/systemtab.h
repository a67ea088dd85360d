// SPDX-License-Identifier: MIT
#pragma once
// The "System" tab: whole-number, string, floating-point and screen work,
// each timed in milliseconds, and their total.
#include <QWidget>

class MainHost;
class QLabel;
class QPushButton;

class SystemTab : public QWidget {
    Q_OBJECT
public:
    explicit SystemTab(MainHost& host, QWidget* parent = nullptr);

    QLabel* Label9;
    QPushButton* BitBtn3;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* BitBtn9;
    QPushButton* BitBtn10;
    QLabel* eNips1;
    QLabel* eNips2;
    QLabel* eNips3;
    QLabel* eNips4;
    QLabel* eNipsSum;
    QLabel* Label20;

public slots:
    // The four tests; each stores its milliseconds in t1..t4 and shows them.
    // They do not check whether another test runs: the buttons do.
    void ITEST1();
    void ITEST2();
    void ITEST3();
    void ITEST4();
    void BitBtn3Click();  // "Test alle"
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();

private:
    void showResult(QLabel* label, double ms, const char* unit);
    MainHost& host_;
};
