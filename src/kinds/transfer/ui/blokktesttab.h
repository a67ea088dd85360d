// SPDX-License-Identifier: MIT
#pragma once
// The "Blokktest" tab: the status of the last test-file operation, the
// speed panel with its scale bars, the transfer amount of the interval test,
// the two check boxes of a run's display and the three sweep buttons. The
// window connects the buttons and boxes and fills the panel.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class Shape;

class BlokktestTab : public QWidget {
    Q_OBJECT
public:
    explicit BlokktestTab(QWidget* parent = nullptr);

    QLabel* StatusLabel = nullptr;
    QComboBox* FeilCombo = nullptr;  // the texts of the DOS codes, the last one chosen
    QWidget* Panel12 = nullptr;      // the speed panel
    Shape* Bar10 = nullptr;
    Shape* Bar100 = nullptr;
    Shape* Shape6 = nullptr;
    Shape* Bar = nullptr;
    Shape* BarArea = nullptr;
    QLabel* RateLabel = nullptr;     // the last rate in figures, "26214 KB/s"
    QComboBox* BlockSize = nullptr;  // "Overføringsmengde (les+skriv)"
    QCheckBox* autom = nullptr;
    QCheckBox* VisBytes = nullptr;
    QPushButton* OptimalKnapp = nullptr;
    QPushButton* FullBlokkKnapp = nullptr;
    QPushButton* MegaKnapp = nullptr;
};
