// SPDX-License-Identifier: MIT
#include "info/ui/sysinfoform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <algorithm>

#include "common/hs_reg.h"
#include "common/textfil.h"
#include "info/ui/updater.h"
#include "log/ui/utskrift.h"
#include "platform/environment.h"
#include "platform/ui/fonts.h"
#include "platform/memorystatus.h"
#include "platform/messages.h"
#include "platform/ui/shellopen.h"
#include "platform/shellwindows.h"

namespace {

struct Statics {
    QString productName = QStringLiteral("Lynmaler");
    std::optional<QStringList> params;
    QString logoPath = QStringLiteral(":/logo.jpg");
};
Statics& statics()
{
    static Statics s;
    return s;
}

// Fixed texts of this build and of the companion components.
constexpr char16_t kInitVersion[] = u"5.36";
constexpr char16_t kBuildNumber[] = u"519";
constexpr char16_t kBuildDate[] = u"30.10.2011";
constexpr char16_t kBuildId[] = u"LNX";
constexpr char16_t kReportVersion[] = u"APV: 1.13";
constexpr char16_t kReportDate[] = u"11.10.2011";

QString compilerText()
{
    return QStringLiteral("GCC %1, Qt %2").arg(QString::fromLatin1(__VERSION__), QString::fromLatin1(QT_VERSION_STR));
}

// A web address from section "STANDARD". Only an http or https address is
// taken: anything else in the file (a program, a local file) would make a
// web link start something that is not a browser.
QString webAddressSetting(const char* key, const char* fallback)
{
    const QString v = [key] {
        const SectionScope section(QStringLiteral("STANDARD"));
        return ReadString(QString::fromLatin1(key)).trimmed();
    }();
    const QUrl url(v, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return v;
    return QString::fromLatin1(fallback);
}

// The folder labels open their folder and nothing else.
void openFolder(const QString& path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        platform::ShellOpen(path, {}, {});
}

QString explorer() { return platform::envSystemRoot() + QStringLiteral("/explorer.exe"); }

}  // namespace

// ---------------------------------------------------------------------------

void TSysInfoForm::SetProductName(const QString& name) { statics().productName = name; }
QString TSysInfoForm::ProductName() { return statics().productName; }
void TSysInfoForm::SetProgramParameters(std::optional<QStringList> params) { statics().params = std::move(params); }
QStringList TSysInfoForm::ProgramParameters()
{
    if (statics().params)
        return *statics().params;
    return QCoreApplication::arguments().mid(1);
}
void TSysInfoForm::SetLogoPath(const QString& path) { statics().logoPath = path; }
QString TSysInfoForm::logoPath() { return statics().logoPath; }

QString TSysInfoForm::BruksverketAddress() { return webAddressSetting("BRUKSVERKET_URL", "https://www.norvalde.no/"); }
QString TSysInfoForm::DevartAddress() { return webAddressSetting("DEVART_URL", "https://www.devart.com/dac/"); }
QString TSysInfoForm::CompilerAddress() { return webAddressSetting("KOMPILATOR_URL", "https://gcc.gnu.org/"); }

TSysInfoForm::TSysInfoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SysInfoForm"));
    setWindowTitle(QStringLiteral("Norvalde systeminformasjon"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    platform::installFontSubstitutes();
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(527, 375);

    buildHeader();
    buildPages();
    buildButtonPanel();
    BitBtn1->setFocus();
}

TSysInfoForm::~TSysInfoForm() = default;

// ---------------------------------------------------------------------------

void TSysInfoForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window coming back from the taskbar is no new showing.
    if (!e->spontaneous()) {
        FormShow();
        BitBtn1->setFocus();
    }
}

void TSysInfoForm::FormShow()
{
    // Every text is read afresh on each showing: the settings file, the
    // log and the parameters may have changed since the last one.
    // Which program this is and where it was started from.
    Label13->setText(ProductName());
    cProgramnavn->setText(ProgramFilePath());
    cProgramnavn->setToolTip(cProgramnavn->text());

    // Memory of the machine, in whole KB under the user's number format.
    const platform::MemoryStatus mem = platform::memoryMeter().status();
    PhysMem->setText(QLocale().toString(qulonglong(mem.totalPhysicalBytes / 1024)) + QStringLiteral(" KB"));
    FreeRes->setText(QStringLiteral("%1 %").arg(mem.memoryLoad()));

    // Versions and build details, fixed when the program was built.
    v_init->setText(QString::fromUtf16(kInitVersion));
    v_build->setText(QString::fromUtf16(kBuildNumber));
    v_firma->setToolTip(QStringLiteral("Gå til Bruksverkets hjemmeside på internett, ") + BruksverketAddress());
    n_build->setText(QString::fromUtf16(kBuildDate));
    v_Flash->setText(QStringLiteral("MySQL 5, Devart DAC 6.10.0.7"));
    v_Kompilator->setText(compilerText());
    v_id->setText(QString::fromUtf16(kBuildId));

    // The files and folders the program reads and writes.
    n_fil->setText(SettingsFilePath());
    nb_fil->setText(UserSettingsFilePath());
    v_platform->setText(WindowsVersionText());
    n_system->setText(platform::envWinDir());
    xmlv->setText(XmlApiName() + QLatin1Char(' ') + XmlApiVersion());
    eLogfil->setText(ProgramLogPath());
    const QString hosts = HostsFolder();
    lHosts->setText(hosts + QStringLiteral("/hosts"));
    lLMHosts->setText(hosts + QStringLiteral("/lmhosts"));
    cData->setText(norvaldepath(QStringLiteral("data")));

    // Command-line parameters, one line each. The memo is emptied first
    // so that a dialog shown again still lists each parameter once.
    const QStringList params = ProgramParameters();
    ParamMemo->clear();
    if (params.isEmpty()) {
        lParameter->setText(QStringLiteral("Ingen parametere til programmet"));
        ParamMemo->hide();
    } else {
        ParamMemo->show();
        lParameter->setText(QStringLiteral("Parameter:"));
        for (const QString& p : params)
            ParamMemo->appendPlainText(p);
    }
    // The long text has the row to itself (the memo is hidden then); the
    // label is widened to it so that a wider font does not cut it.
    lParameter->resize(std::max(160, lParameter->sizeHint().width()), lParameter->height());

    // The texts of the Gridvarp tab.
    GridvarpLabel->setText(QStringLiteral("Norvalde Gridvarp"));
    GridvarpCache->setText(QStringLiteral("Skrivebuffer AV"));
    Versjon->setText(QStringLiteral("Versjon ") + QStringLiteral("1.8.1"));
    Dato->setText(QStringLiteral("Oppdatert ") + QStringLiteral("04.07.2011"));
    Bruker->setText(QStringLiteral("Enbruker"));
    Peker->setText(QStringLiteral("Pekerstørrelse (datapointer) ") + QString::number(256) + QStringLiteral(" bytes"));

    // Other folders of the user and the system.
    NotesLabel->setText(NotesDataFolder());
    ProgramdataLabel->setText(platform::envAppData());
    Innstillinger->setText(platform::envTemp());

    // The page printing service's version.
    ArkpresseLabel->setText(QString::fromUtf16(kReportVersion) + QStringLiteral("  ") + QString::fromUtf16(kReportDate));
}

// ---------------------------------------------------------------------------

void TSysInfoForm::BitBtn1Click() { accept(); }

void TSysInfoForm::BitBtn3Click() { platform::ShellOpen(QStringLiteral("notepad.exe"), SettingsFilePath(), {}); }

void TSysInfoForm::nb_filClick() { platform::ShellOpen(QStringLiteral("notepad.exe"), nb_fil->text(), {}); }

void TSysInfoForm::BitBtn2Click()
{
    // The log is written to its file first, so that the file shown holds
    // this run's lines.
    const QString path = ProgramLogPath();
    if (path.isEmpty())
        return;
    if (!programLog().writeBack) {
        // Held back at start-up (too large, a link, unreadable): writing this
        // run's lines over it would lose the earlier ones.
        platform::showMessage(
            QStringLiteral("Programloggen «%1» kunne ikke leses da programmet startet. Den er ikke endret.").arg(path),
            {}, this);
        return;
    }
    const int code = WriteLogFile(path);
    if (code != 0) {
        platform::showMessage(QStringLiteral("Kan ikke skrive filen «%1» (feilkode %2).").arg(path).arg(code), {}, this);
        return;
    }
    platform::ShellOpen(path, {}, {});
}

void TSysInfoForm::cDataClick()
{
    const QString data = norvaldepath(QStringLiteral("data"));
    platform::ShellOpen(explorer(), data, data);
}

void TSysInfoForm::NotesLabelClick() { openFolder(NotesLabel->text()); }

void TSysInfoForm::n_systemClick()
{
    const QString windir = platform::envWinDir();
    platform::ShellOpen(explorer(), windir, windir);
}

void TSysInfoForm::ProgramdataLabelClick() { openFolder(ProgramdataLabel->text()); }

void TSysInfoForm::InnstillingerClick() { openFolder(Innstillinger->text()); }

void TSysInfoForm::lHostsClick() { platform::ShellOpen(QStringLiteral("notepad.exe"), lHosts->text(), {}); }

void TSysInfoForm::lLMHostsClick() { platform::ShellOpen(QStringLiteral("notepad.exe"), lLMHosts->text(), {}); }

void TSysInfoForm::GridvarpLabelClick()
{
    platform::ShellOpen(norvaldepath(QStringLiteral("bin")) + QStringLiteral("gridvarp.exe"), {}, {});
}

void TSysInfoForm::v_firmaClick() { platform::ShellOpen(BruksverketAddress(), {}, {}); }

void TSysInfoForm::Label2Click() { platform::ShellOpen(DevartAddress(), {}, {}); }

void TSysInfoForm::v_KompilatorClick() { platform::ShellOpen(CompilerAddress(), {}, {}); }

void TSysInfoForm::Label14Click()
{
    utskrift::state().PageRoutine = utskrift::TestPage;
    utskrift::PrintPage();
}

void TSysInfoForm::ArkpresseLabelClick()
{
    utskrift::state().PageRoutine = utskrift::TestPage;
    utskrift::ShowPreview();
}

void TSysInfoForm::Image1DblClick() { CreateDesktopShortcut(); }

void TSysInfoForm::GroupBox4DblClick() { Panel2->setEnabled(true); }

// The "Spesial" boxes act on the shell's own windows; a window that is not
// found is not affected.
namespace {
platform::ShellWindow taskbar() { return platform::findShellWindow(QStringLiteral("Shell_TrayWnd")); }
}  // namespace

void TSysInfoForm::cWinTastClick() { platform::setScreenSaverRunning(cWinTast->isChecked()); }

void TSysInfoForm::cWinDisTaskClick() { platform::enableShellWindow(taskbar(), !cWinDisTask->isChecked()); }

void TSysInfoForm::cWinStartKnappClick()
{
    platform::enableShellWindow(platform::findShellChild(taskbar(), QStringLiteral("Button")),
                                !cWinStartKnapp->isChecked());
}

void TSysInfoForm::cWinTrayClick()
{
    const platform::ShellWindow rebar = platform::findShellChild(taskbar(), QStringLiteral("ReBarWindow32"));
    platform::showShellWindow(platform::findShellChild(rebar, QStringLiteral("ToolBarwindow32")), !cWinTray->isChecked());
}

void TSysInfoForm::cWinShowTaskClick() { platform::showShellWindow(taskbar(), !cWinShowTask->isChecked()); }

void TSysInfoForm::cWinDesktopClick()
{
    const platform::ShellWindow progman = platform::findShellWindow(QStringLiteral("ProgMan"));
    platform::showShellWindow(platform::firstShellChild(progman), !cWinDesktop->isChecked());
}

// ---------------------------------------------------------------------------

void ShowSystemInformation(QWidget* parent)
{
    // On the heap and watched: should the parent go while the dialog is
    // open, it takes the dialog with it and nothing is deleted twice.
    QPointer<TSysInfoForm> dialog = new TSysInfoForm(parent);
    dialog->exec();
    delete dialog.data();
}
