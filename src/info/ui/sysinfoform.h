// SPDX-License-Identifier: MIT
#pragma once
// "Norvalde systeminformasjon": program facts, the settings and log files,
// the data folder, memory and system facts, the versions of the companion
// components, and links that open them.
//
// The dialog is made anew for each opening (ShowSystemInformation); it is
// filled when it is shown, so each opening lists each parameter once.
#include <QDialog>
#include <QStringList>
#include <optional>

#include "info/ui/clicklabel.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TSysInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TSysInfoForm(QWidget* parent = nullptr);
    ~TSysInfoForm() override;

    // The product name shown in the header; the main window sets it.
    static void SetProductName(const QString& name);
    static QString ProductName();
    // The command-line parameters listed on the tab "Program"; those of the
    // application (without the program name) unless set. nullopt: those again.
    static void SetProgramParameters(std::optional<QStringList> params);
    static QStringList ProgramParameters();
    // Where the logo picture is read from; ":/logo.jpg" unless set.
    static void SetLogoPath(const QString& path);

    // The three web addresses, from section "STANDARD" of the settings; a
    // value that is no http or https address gives the built-in one.
    static QString BruksverketAddress();  // key "BRUKSVERKET_URL"
    static QString DevartAddress();       // key "DEVART_URL"
    static QString CompilerAddress();     // key "KOMPILATOR_URL"

    // Fills every label from its source; runs each time the dialog is shown.
    void FormShow();

    // Header
    ClickLabel* Image1 = nullptr;
    ClickLabel* Label13 = nullptr;
    QLabel* Label16 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // "Program"
    QLabel* cProgramnavn = nullptr;
    QLabel* v_init = nullptr;
    QLabel* v_build = nullptr;
    QLabel* n_build = nullptr;
    QLabel* v_id = nullptr;
    ClickLabel* v_Kompilator = nullptr;
    QLabel* xmlv = nullptr;
    QLabel* lParameter = nullptr;
    QPlainTextEdit* ParamMemo = nullptr;

    // "Filer og mapper"
    ClickLabel* n_fil = nullptr;
    ClickLabel* nb_fil = nullptr;
    ClickLabel* eLogfil = nullptr;
    ClickLabel* cData = nullptr;
    ClickLabel* NotesLabel = nullptr;

    // "Windows"
    QLabel* PhysMem = nullptr;
    QLabel* FreeRes = nullptr;
    QLabel* v_platform = nullptr;
    ClickLabel* n_system = nullptr;
    ClickLabel* ProgramdataLabel = nullptr;
    ClickLabel* Innstillinger = nullptr;
    ClickLabel* lHosts = nullptr;
    ClickLabel* lLMHosts = nullptr;

    // "Gridvarp"
    ClickLabel* GridvarpLabel = nullptr;
    QLabel* Versjon = nullptr;
    QLabel* Dato = nullptr;
    QLabel* Bruker = nullptr;
    QLabel* Peker = nullptr;
    QLabel* GridvarpCache = nullptr;

    // "Bruksverket"
    ClickLabel* v_firma = nullptr;
    ClickLabel* Label2 = nullptr;
    QLabel* v_Flash = nullptr;

    // "Rapport"
    ClickLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    ClickLabel* Label19 = nullptr;
    ClickLabel* ArkpresseLabel = nullptr;

    // "Spesial" (its tab stays hidden)
    QWidget* SpesialTab = nullptr;
    QFrame* Panel2 = nullptr;
    QCheckBox* cWinTast = nullptr;
    QCheckBox* cWinDisTask = nullptr;
    QCheckBox* cWinStartKnapp = nullptr;
    QCheckBox* cWinTray = nullptr;
    QCheckBox* cWinShowTask = nullptr;
    QCheckBox* cWinDesktop = nullptr;

public slots:
    void BitBtn1Click();
    void BitBtn3Click();
    void nb_filClick();
    void BitBtn2Click();
    void cDataClick();
    void NotesLabelClick();
    void n_systemClick();
    void ProgramdataLabelClick();
    void InnstillingerClick();
    void lHostsClick();
    void lLMHostsClick();
    void GridvarpLabelClick();
    void v_firmaClick();
    void Label2Click();
    void v_KompilatorClick();
    void Label14Click();
    void ArkpresseLabelClick();
    void Image1DblClick();
    void GroupBox4DblClick();
    void cWinTastClick();
    void cWinDisTaskClick();
    void cWinStartKnappClick();
    void cWinTrayClick();
    void cWinShowTaskClick();
    void cWinDesktopClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    static QString logoPath();
    // The layout, in sysinfoformlayout.cpp.
    void buildHeader();
    void buildPages();
    void buildButtonPanel();
    void buildProgramTab(QWidget* tab);
    void buildFilesTab(QWidget* tab);
    void buildWindowsTab(QWidget* tab);
    void buildGridvarpTab(QWidget* tab);
    void buildBruksverketTab(QWidget* tab);
    void buildReportTab(QWidget* tab);
    void buildSpecialTab(QWidget* tab);
};

// Opens the dialog over `parent`: made anew, shown modally, deleted when it
// closes. The main window's "Hjelp" > "Systeminformasjon" calls this after
// TSysInfoForm::SetProductName.
void ShowSystemInformation(QWidget* parent);
