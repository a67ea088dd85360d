// SPDX-License-Identifier: MIT
#pragma once
// The "Tilfeldig tilgang" tab: blocks read or written at random places (or
// one after the other) in a test file per thread, with a queue depth, for a
// fixed time; its settings, the presets users know from other tools, the
// start button, the figures and a note on how the run was made.
#include <QWidget>
#include <functional>

#include "kinds/random/randomaccess.h"
#include "engine/resultrecord.h"

class MainHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QDoubleSpinBox;
class QSpinBox;

class AccessTab : public QWidget {
    Q_OBJECT
public:
    // `keep` puts a finished run into the results history.
    AccessTab(MainHost& host, std::function<void(const ResultRecord&)> keep, QWidget* parent = nullptr);

    // What the controls ask for.
    AccessOptions options() const;
    // Sets the controls to the preset of that index in presetBox.
    void applyPreset(int index);

    QComboBox* presetBox;
    QSpinBox* sizeBox;     // MiB per file
    QSpinBox* blockBox;    // bytes
    QSpinBox* readBox;     // percent
    QSpinBox* threadsBox;
    QSpinBox* depthBox;
    QSpinBox* secondsBox;
    QDoubleSpinBox* seedBox;  // whole numbers, 0 to 2^53
    QCheckBox* sequentialBox;
    QCheckBox* directBox;
    QPushButton* startButton;
    QLabel* note;
    // The figures' values by caption ("Lesing", "Ventetid lesing", …).
    QLabel* figure(const QString& caption) const;

public slots:
    // "Start": the run as the one test in progress.
    void startClick();

public:
    // The run itself, inside a test that runExclusive started ("TEST" too).
    void runTest();

private:
    void showResult(const ResultRecord& result);
    MainHost& host_;
    std::function<void(const ResultRecord&)> keep_;
    QList<std::pair<QString, QLabel*>> figures_;
};
