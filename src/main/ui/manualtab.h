// SPDX-License-Identifier: MIT
#pragma once
// The "Manuell" tab: the four fields of the test configuration and their
// product, the two check boxes of a run and the buttons of the presets.
// The window connects the preset buttons and reads the fields.
#include <QWidget>
#include <vector>

class QCheckBox;
class QLineEdit;
class QToolButton;
struct Preset;

class ManualTab : public QWidget {
    Q_OBJECT
public:
    explicit ManualTab(QWidget* parent = nullptr);

    QLineEdit* eRepeat = nullptr;
    QLineEdit* eAntFiler = nullptr;
    QLineEdit* eAntBlokk = nullptr;
    QLineEdit* eBlokk = nullptr;
    QLineEdit* eSum = nullptr;  // rounds × files × blocks × block size
    QCheckBox* Logg = nullptr;
    QCheckBox* OkLes = nullptr;

    // The button of `preset` (one of presets()).
    QToolButton* presetButton(const Preset& preset) const;

public slots:
    // Puts the product of the four fields into eSum; a field that is not a
    // whole number, or a product beyond 64 bits, gives a message instead.
    void updateSum();

private:
    std::vector<QToolButton*> presetButtons_;  // in the order of presets()
};
