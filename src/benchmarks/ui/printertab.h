// SPDX-License-Identifier: MIT
#pragma once
// The "Printer" tab: sends a chosen amount of text to a parallel port (or
// a printer) and times it, then times the first page by hand.
#include <QWidget>
#include <functional>

class MainHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;

// Asks the user for a printer; true to print. The standard one shows the
// print dialog.
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;

// The yellow rounded frame behind "Stopp".
class RoundedShape : public QWidget {
    Q_OBJECT
public:
    explicit RoundedShape(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

class PrinterTab : public QWidget {
    Q_OBJECT
public:
    explicit PrinterTab(MainHost& host, QWidget* parent = nullptr);

    // Selects the first port ("LPT1"), as the main window does on creation.
    void selectFirstPort();
    // Replaces the print dialog (an empty function restores it).
    void setPrinterChooser(PrinterChooser chooser);

    QLabel* Label10;
    QLabel* Label11;
    QSlider* PrintTrack;
    QLabel* printmb;
    QSlider* PageTrack;
    QLabel* pagecount;
    QRadioButton* RadioButton1;
    QRadioButton* DosKnapp;
    QComboBox* PortValg;
    QPushButton* BitBtn11;
    QLineEdit* PrintTid;
    QLineEdit* SideTid;
    RoundedShape* StoppShape;
    QPushButton* StoppKnapp;
    QPushButton* StartKnapp;
    QLabel* StoppTekst;

public slots:
    void PrintTrackChange();
    void PageTrackChange();
    void DosKnappClick();
    void BitBtn11Click();  // "&Utskrift"
    void StartKnappClick();
    void StoppKnappClick();

private:
    void printerTest();
    void sendToPrinterBranch();
    void finishSend(long double elapsedDays);
    MainHost& host_;
    PrinterChooser chooser_;
};
