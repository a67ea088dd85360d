// SPDX-License-Identifier: MIT
#pragma once
// The "Søketid" tab: times a recursive listing of the test target's tree.
#include <QWidget>

class MainHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SearchTab : public QWidget {
    Q_OBJECT
public:
    explicit SearchTab(MainHost& host, QWidget* parent = nullptr);

    QCheckBox* HI;
    QCheckBox* HF;
    QCheckBox* STOP;
    QLineEdit* stopfil;
    QLabel* Label1;
    QLabel* Label14;
    QLabel* Label15;
    QPushButton* BitBtn2;

public slots:
    // "Start søketest": walks the tree below TestTarget and shows the
    // elapsed time, the step count and the average in status panel 3.
    void BitBtn2Click();

private:
    void searchTest();
    MainHost& host_;
};
