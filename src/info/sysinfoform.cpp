// SPDX-License-Identifier: MIT
#include "info/sysinfoform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "common/hs_reg.h"
#include "common/textfil.h"
#include "info/updater.h"
#include "log/utskrift.h"
#include "platform/environment.h"
#include "platform/fonts.h"
#include "platform/jpegdecode.h"
#include "platform/memorystatus.h"
#include "platform/messages.h"
#include "platform/regional.h"
#include "platform/shellopen.h"
#include "platform/shellwindows.h"

namespace {

// Process-wide settings shared by every dialog, set before or between showings. An empty optional
// in params means the real command line is used.
struct Statics {
    QString productName = QStringLiteral("Lynmaler");
    std::optional<QStringList> params;
    QString logoPath = QStringLiteral(":/logo.jpg");
};
// Built on the first call, so the setters work even before any dialog exists.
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
constexpr char16_t kHeaderLine[] = u"Måling av overføringshastighet";
constexpr char16_t kReportVersion[] = u"APV: 1.13";
constexpr char16_t kReportDate[] = u"11.10.2011";

// __VERSION__ is GCC's predefined version text and QT_VERSION_STR the Qt version the program was
// built against.
QString compilerText()
{
    return QStringLiteral("GCC %1, Qt %2").arg(QString::fromLatin1(__VERSION__), QString::fromLatin1(QT_VERSION_STR));
}

// A web address from section "STANDARD". Only an http or https address is
// taken: anything else in the file (a program, a local file) would make a
// web link start something that is not a browser.
QString webAddressSetting(const char* key, const char* fallback)
{
    // The section is set only around this one read and reset right after it.
    SetSection(QStringLiteral("STANDARD"));
    const QString v = ReadString(QString::fromLatin1(key)).trimmed();
    ResetSection();
    const QUrl url(v, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return v;
    return QString::fromLatin1(fallback);
}

// The folder labels open their folder and nothing else.
void openFolder(const QString& path)
{
    // Empty text, a file, or a path that does not exist does nothing.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        platform::ShellOpen(path, {}, {});
}

// Built from the SystemRoot environment value each time it is called.
QString explorer() { return platform::envSystemRoot() + QStringLiteral("/explorer.exe"); }

// kLeft is the caption column and kValueX the value column; rows are kRow pixels apart.
constexpr int kLeft = 8;
constexpr int kValueX = 176;
constexpr int kRow = 20;

// Every label row is 17 pixels high, which leaves 3 pixels between rows.
QLabel* plain(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 17);
    return l;
}

// makeLink gives the label Tab focus, so it also answers Enter and Space.
ClickLabel* link(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* l = new ClickLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 17);
    l->makeLink();
    return l;
}

// The caption ends 4 pixels before the value column: 176 - 8 - 4 = 164 wide.
QLabel* caption(QWidget* parent, const char* name, const QString& text, int y)
{
    return plain(parent, name, text, kLeft, y, kValueX - kLeft - 4);
}

// The caller spaces the boxes 24 pixels apart, which clears their 20-pixel height.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int y)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(12, y, 300, 20);
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------

void TSysInfoForm::SetProductName(const QString& name) { statics().productName = name; }
QString TSysInfoForm::ProductName() { return statics().productName; }
void TSysInfoForm::SetProgramParameters(std::optional<QStringList> params) { statics().params = std::move(params); }
// A list that has been set wins even when it is empty. Otherwise the application arguments are
// used without the first one, the program itself.
QStringList TSysInfoForm::ProgramParameters()
{
    if (statics().params)
        return *statics().params;
    return QCoreApplication::arguments().mid(1);
}
void TSysInfoForm::SetLogoPath(const QString& path) { statics().logoPath = path; }

// Each address is read from the settings at call time, so a changed setting takes effect on the
// next click.
QString TSysInfoForm::BruksverketAddress() { return webAddressSetting("BRUKSVERKET_URL", "https://www.norvalde.no/"); }
QString TSysInfoForm::DevartAddress() { return webAddressSetting("DEVART_URL", "https://www.devart.com/dac/"); }
QString TSysInfoForm::CompilerAddress() { return webAddressSetting("KOMPILATOR_URL", "https://gcc.gnu.org/"); }

// The widgets are built before the connects because the build functions create the label pointers
// the connects use. The section heights add up to the fixed height: 81 + 253 + 41 = 375.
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

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    PageControl1->setGeometry(0, 81, 527, 253);
    // Each entry's member function fills an empty page before the page is added under its tab
    // text.
    struct TabDef {
        const char* name;
        const char* text;
        void (TSysInfoForm::*build)(QWidget*);
    };
    const TabDef tabs[] = {
        {"TabProgram", "Program", &TSysInfoForm::buildProgramTab},
        {"TabFiler", "Filer og mapper", &TSysInfoForm::buildFilesTab},
        {"TabWindows", "Windows", &TSysInfoForm::buildWindowsTab},
        {"TabGridvarp", "Gridvarp", &TSysInfoForm::buildGridvarpTab},
        {"TabBruksverket", "Bruksverket", &TSysInfoForm::buildBruksverketTab},
        {"TabRapport", "Rapport", &TSysInfoForm::buildReportTab},
        {"TabSpesial", "Spesial", &TSysInfoForm::buildSpecialTab},
    };
    // The page has no parent until addTab takes it into the tab widget.
    for (const TabDef& t : tabs) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(t.name));
        (this->*t.build)(page);
        PageControl1->addTab(page, QString::fromUtf8(t.text));
    }
    // This uses the last index, so it depends on "Spesial" staying last in the table. That tab is
    // kept and hidden; it is never removed.
    SpesialTab = PageControl1->widget(PageControl1->count() - 1);
    PageControl1->setTabVisible(PageControl1->count() - 1, false);
    PageControl1->setCurrentIndex(0);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    bottom->setGeometry(0, 334, 527, 41);
    BitBtn1 = new QPushButton(QStringLiteral("Lukk"), bottom);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(436, 8, 83, 25);
    // The default button takes Enter, except while a focused link label has already taken it.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TSysInfoForm::BitBtn1Click);

    // The slot names do not match the labels. n_fil opens the settings file, and eLogfil writes
    // and opens the log.
    connect(n_fil, &ClickLabel::clicked, this, &TSysInfoForm::BitBtn3Click);
    connect(nb_fil, &ClickLabel::clicked, this, &TSysInfoForm::nb_filClick);
    connect(eLogfil, &ClickLabel::clicked, this, &TSysInfoForm::BitBtn2Click);
    connect(cData, &ClickLabel::clicked, this, &TSysInfoForm::cDataClick);
    connect(NotesLabel, &ClickLabel::clicked, this, &TSysInfoForm::NotesLabelClick);
    connect(n_system, &ClickLabel::clicked, this, &TSysInfoForm::n_systemClick);
    connect(ProgramdataLabel, &ClickLabel::clicked, this, &TSysInfoForm::ProgramdataLabelClick);
    connect(Innstillinger, &ClickLabel::clicked, this, &TSysInfoForm::InnstillingerClick);
    connect(lHosts, &ClickLabel::clicked, this, &TSysInfoForm::lHostsClick);
    connect(lLMHosts, &ClickLabel::clicked, this, &TSysInfoForm::lLMHostsClick);
    connect(GridvarpLabel, &ClickLabel::clicked, this, &TSysInfoForm::GridvarpLabelClick);
    connect(v_firma, &ClickLabel::clicked, this, &TSysInfoForm::v_firmaClick);
    connect(Label2, &ClickLabel::clicked, this, &TSysInfoForm::Label2Click);
    connect(v_Kompilator, &ClickLabel::clicked, this, &TSysInfoForm::v_KompilatorClick);
    connect(Label14, &ClickLabel::clicked, this, &TSysInfoForm::Label14Click);
    // "forhåndsvisning" and the report generator label both open the preview.
    connect(Label19, &ClickLabel::clicked, this, &TSysInfoForm::ArkpresseLabelClick);
    connect(ArkpresseLabel, &ClickLabel::clicked, this, &TSysInfoForm::ArkpresseLabelClick);
    // Double-clicks on the logo and on the header title are the only way into the shortcut
    // creation and the "Spesial" boxes.
    connect(Image1, &ClickLabel::doubleClicked, this, &TSysInfoForm::Image1DblClick);
    connect(Label13, &ClickLabel::doubleClicked, this, &TSysInfoForm::GroupBox4DblClick);
    // toggled also fires when a box is changed in code, so setChecked on these boxes acts on the
    // shell at once.
    connect(cWinTast, &QCheckBox::toggled, this, &TSysInfoForm::cWinTastClick);
    connect(cWinDisTask, &QCheckBox::toggled, this, &TSysInfoForm::cWinDisTaskClick);
    connect(cWinStartKnapp, &QCheckBox::toggled, this, &TSysInfoForm::cWinStartKnappClick);
    connect(cWinTray, &QCheckBox::toggled, this, &TSysInfoForm::cWinTrayClick);
    connect(cWinShowTask, &QCheckBox::toggled, this, &TSysInfoForm::cWinShowTaskClick);
    connect(cWinDesktop, &QCheckBox::toggled, this, &TSysInfoForm::cWinDesktopClick);

    BitBtn1->setFocus();
}

TSysInfoForm::~TSysInfoForm() = default;

void TSysInfoForm::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel3"));
    header->setGeometry(0, 0, 527, 81);
    // Without autofill the white Window colour would not be painted behind the header.
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, Qt::white);
    header->setPalette(p);

    Image1 = new ClickLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(4, 4, 73, 73);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(QStringLiteral("Logo"));
    // A missing or undecodable logo leaves the label empty. Otherwise the logo is fitted into 73
    // by 73 pixels, keeping its shape.
    QFile logo(statics().logoPath);
    if (logo.open(QIODevice::ReadOnly)) {
        const QImage image = platform::decodeJpeg(logo.readAll());
        if (!image.isNull())
            Image1->setPixmap(
                QPixmap::fromImage(image.scaled(73, 73, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    const QColor green(0, 128, 0);
    Label13 = new ClickLabel(header);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setGeometry(84, 14, 435, 28);
    Label13->setAlignment(Qt::AlignCenter);
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(19);
    Label13->setFont(big);
    QPalette gp = Label13->palette();
    gp.setColor(QPalette::WindowText, green);
    Label13->setPalette(gp);

    Label16 = new QLabel(QString::fromUtf16(kHeaderLine), header);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setGeometry(84, 48, 435, 16);
    Label16->setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPixelSize(11);
    Label16->setFont(small);
    // The same green palette is used for the subtitle as for the title.
    Label16->setPalette(gp);
}

// The value rows start at y 34 and step 20. The parameter memo stays hidden until FormShow finds
// parameters.
void TSysInfoForm::buildProgramTab(QWidget* tab)
{
    cProgramnavn = plain(tab, "cProgramnavn", {}, kLeft, 8, 503);
    QFont bold = cProgramnavn->font();
    bold.setBold(true);
    cProgramnavn->setFont(bold);
    caption(tab, "Label1", QStringLiteral("Init versjon"), 34);
    v_init = plain(tab, "v_init", {}, kValueX, 34, 330);
    caption(tab, "Label7", QStringLiteral("Build nr."), 34 + kRow);
    v_build = plain(tab, "v_build", {}, kValueX, 34 + kRow, 330);
    caption(tab, "Label9", QStringLiteral("Build dato"), 34 + 2 * kRow);
    n_build = plain(tab, "n_build", {}, kValueX, 34 + 2 * kRow, 330);
    caption(tab, "Label6", QStringLiteral("Build ID"), 34 + 3 * kRow);
    v_id = plain(tab, "v_id", {}, kValueX, 34 + 3 * kRow, 330);
    caption(tab, "Label3", QStringLiteral("Kompilert med"), 34 + 4 * kRow);
    v_Kompilator = link(tab, "v_Kompilator", kValueX, 34 + 4 * kRow, 330);
    xmlv = plain(tab, "xmlv", {}, kLeft, 34 + 5 * kRow, 330);
    // The label's y of 160 sits 2 pixels below the memo's 158, so the label's text lines up with
    // the memo's first line.
    lParameter = plain(tab, "lParameter", {}, kLeft, 40 + 6 * kRow, 160);
    ParamMemo = new QPlainTextEdit(tab);
    ParamMemo->setObjectName(QStringLiteral("ParamMemo"));
    ParamMemo->setGeometry(kValueX - 4, 38 + 6 * kRow, 335, 64);
    ParamMemo->setReadOnly(true);
    ParamMemo->setFrameShape(QFrame::NoFrame);
    ParamMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette mp = ParamMemo->palette();
    // The memo's base takes the button colour so the read-only text blends into the page.
    mp.setColor(QPalette::Base, mp.color(QPalette::Button));
    ParamMemo->setPalette(mp);
    ParamMemo->setAccessibleName(QStringLiteral("Parameter"));
    ParamMemo->hide();
}

// Each group ends 4 pixels before the next begins: 4 + 60 = 64 before 68, 68 + 42 = 110 before
// 114, and 114 + 42 = 156 before 160.
void TSysInfoForm::buildFilesTab(QWidget* tab)
{
    auto group = [tab](const char* name, const QString& title, int y, int h) {
        auto* g = new QGroupBox(title, tab);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(kLeft, y, 503, h);
        return g;
    };
    QGroupBox* g1 = group("GroupBox1", QStringLiteral("Inifil"), 4, 60);
    n_fil = link(g1, "n_fil", 10, 18, 485);
    nb_fil = link(g1, "nb_fil", 10, 37, 485);
    QGroupBox* g5 = group("GroupBox5", QStringLiteral("Loggfil:"), 68, 42);
    eLogfil = link(g5, "eLogfil", 10, 18, 485);
    QGroupBox* g6 = group("GroupBox6", QStringLiteral("Datamappe:"), 114, 42);
    cData = link(g6, "cData", 10, 18, 485);
    QGroupBox* g2 = group("GroupBox2", QStringLiteral("Andre:"), 160, 42);
    NotesLabel = link(g2, "NotesLabel", 10, 18, 485);
}

void TSysInfoForm::buildWindowsTab(QWidget* tab)
{
    int y = 8;
    caption(tab, "Label4", QStringLiteral("Minne tilgjengelig for Windows"), y);
    PhysMem = plain(tab, "PhysMem", {}, kValueX, y, 330);
    y += kRow;
    caption(tab, "Label8", QStringLiteral("Minne i bruk"), y);
    FreeRes = plain(tab, "FreeRes", {}, kValueX, y, 330);
    y += kRow;
    v_platform = plain(tab, "v_platform", {}, kLeft, y, 503);
    // An extra 6 pixels set the folder rows apart from the memory rows, so n_system lands at y 74.
    y += kRow + 6;
    caption(tab, "Label10", QStringLiteral("Systemområde"), y);
    n_system = link(tab, "n_system", kValueX, y, 335);
    y += kRow;
    caption(tab, "Label17", QStringLiteral("Programdata"), y);
    ProgramdataLabel = link(tab, "ProgramdataLabel", kValueX, y, 335);
    y += kRow;
    caption(tab, "Label18", QStringLiteral("Midlertidige filer:"), y);
    Innstillinger = link(tab, "Innstillinger", kValueX, y, 335);
    y += kRow;
    caption(tab, "Label5", QStringLiteral("Hosts:"), y);
    lHosts = link(tab, "lHosts", kValueX, y, 335);
    y += kRow;
    caption(tab, "Label11", QStringLiteral("Lmhosts:"), y);
    lLMHosts = link(tab, "lLMHosts", kValueX, y, 335);
}

void TSysInfoForm::buildGridvarpTab(QWidget* tab)
{
    GridvarpLabel = link(tab, "GridvarpLabel", kLeft, 8, 300);
    QFont bold = GridvarpLabel->font();
    bold.setBold(true);
    GridvarpLabel->setFont(bold);
    GridvarpLabel->setToolTip(QStringLiteral("Start Gridvarp Database Desktop"));
    // Rows 2 to 6 are used, so one blank row stands between the title and the details.
    Versjon = plain(tab, "Versjon", {}, kLeft, 8 + 2 * kRow, 400);
    Dato = plain(tab, "Dato", {}, kLeft, 8 + 3 * kRow, 400);
    Bruker = plain(tab, "Bruker", {}, kLeft, 8 + 4 * kRow, 400);
    Peker = plain(tab, "Peker", {}, kLeft, 8 + 5 * kRow, 400);
    GridvarpCache = plain(tab, "GridvarpCache", {}, kLeft, 8 + 6 * kRow, 400);
}

void TSysInfoForm::buildBruksverketTab(QWidget* tab)
{
    v_firma = link(tab, "v_firma", kLeft, 8, 400);
    QFont bold = v_firma->font();
    bold.setBold(true);
    v_firma->setFont(bold);
    // The firm text is fixed here; its tooltip, which carries the current web address, is set in
    // FormShow.
    v_firma->setText(QStringLiteral("Bruksverket SQL 6.00"));
    Label2 = link(tab, "Label2", kLeft, 8 + 2 * kRow, 160);
    Label2->setText(QStringLiteral("Databaseversjon "));
    Label2->setToolTip(QStringLiteral("Gå til Devarts hjemmeside"));
    v_Flash = plain(tab, "v_Flash", {}, kValueX, 8 + 2 * kRow, 330);
}

void TSysInfoForm::buildReportTab(QWidget* tab)
{
    // "Utskrift og forhåndsvisning": two links in one sentence.
    Label14 = link(tab, "Label14", kLeft, 8, 10);
    // The labels are placed left to right by their measured widths. If "Utskrift" measures w
    // pixels, "og" starts at 8 + w + 3. The width of 10 given at creation is replaced by
    // adjustSize.
    Label14->setText(QStringLiteral("Utskrift"));
    Label14->adjustSize();
    Label15 = plain(tab, "Label15", QStringLiteral("og"), 0, 8, 10);
    Label15->adjustSize();
    Label15->move(Label14->x() + Label14->width() + 3, 8);
    Label19 = link(tab, "Label19", Label15->x() + Label15->width() + 3, 8, 10);
    Label19->setText(QStringLiteral("forhåndsvisning"));
    Label19->adjustSize();
    caption(tab, "Label12", QStringLiteral("Rapportgenerator"), 8 + 2 * kRow);
    ArkpresseLabel = link(tab, "ArkpresseLabel", kValueX, 8 + 2 * kRow, 330);
}

void TSysInfoForm::buildSpecialTab(QWidget* tab)
{
    Panel2 = new QFrame(tab);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setGeometry(kLeft, 8, 503, 160);
    // The boxes cannot be toggled until a double-click on the header title enables the panel.
    Panel2->setEnabled(false);
    cWinTast = checkBox(Panel2, "cWinTast", QStringLiteral("Ikke tillat systemtaster"), 8);
    cWinDisTask = checkBox(Panel2, "cWinDisTask", QStringLiteral("Sperr oppgavelinje"), 8 + 24);
    cWinStartKnapp = checkBox(Panel2, "cWinStartKnapp", QStringLiteral("Sperr startknappen"), 8 + 2 * 24);
    cWinTray = checkBox(Panel2, "cWinTray", QStringLiteral("Skjul systemstatusfelt"), 8 + 3 * 24);
    cWinShowTask = checkBox(Panel2, "cWinShowTask", QStringLiteral("Skjul oppgavelinje"), 8 + 4 * 24);
    cWinDesktop = checkBox(Panel2, "cWinDesktop", QStringLiteral("Skjul skrivebord"), 8 + 5 * 24);
}

// ---------------------------------------------------------------------------

void TSysInfoForm::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for example when a window is restored
    // from the taskbar. Only shows caused by show() or exec() refresh the texts.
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
    const platform::MemoryStatus mem = platform::memoryStatus();
    // For example, 8589934592 bytes gives 8388608 KB, grouped in the user's locale format.
    PhysMem->setText(platform::userLocale().toString(qulonglong(mem.totalPhysicalBytes / 1024)) + QStringLiteral(" KB"));
    // memoryLoad gives the share of memory in use, shown as a whole percent.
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
    // Both files are looked up in the one hosts folder.
    lHosts->setText(hosts + QStringLiteral("/hosts"));
    lLMHosts->setText(hosts + QStringLiteral("/lmhosts"));
    cData->setText(norvaldepath(QStringLiteral("data")));

    // Command-line parameters, one line each. The memo is emptied first
    // so that a dialog shown again still lists each parameter once.
    const QStringList params = ProgramParameters();
    // Clearing the memo first keeps a second showing from listing each parameter twice.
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
    // The pointer size is fixed text; nothing is measured.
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

// The path is read again at click time, while nb_fil opens the text shown at the last FormShow.
void TSysInfoForm::BitBtn3Click() { platform::ShellOpen(QStringLiteral("notepad.exe"), SettingsFilePath(), {}); }

void TSysInfoForm::nb_filClick() { platform::ShellOpen(QStringLiteral("notepad.exe"), nb_fil->text(), {}); }

void TSysInfoForm::BitBtn2Click()
{
    // The log is written to its file first, so that the file shown holds
    // this run's lines.
    const QString path = ProgramLogPath();
    if (path.isEmpty())
        return;
    // On a nonzero code the error is shown with that code and nothing is opened. On success the
    // log file opens with its associated program.
    const int code = WriteLogFile(path);
    if (code != 0) {
        platform::showMessage(QStringLiteral("Kan ikke skrive filen «%1» (feilkode %2).").arg(path).arg(code), {}, this);
        return;
    }
    platform::ShellOpen(path, {}, {});
}

// Unlike the folder labels, the data path is not checked. Explorer gets it both as its argument
// and as its working folder.
void TSysInfoForm::cDataClick()
{
    const QString data = norvaldepath(QStringLiteral("data"));
    platform::ShellOpen(explorer(), data, data);
}

// Opens the folder shown on the label, through openFolder's checks.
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

// Starts the Gridvarp program from the bin folder with no arguments.
void TSysInfoForm::GridvarpLabelClick()
{
    platform::ShellOpen(norvaldepath(QStringLiteral("bin")) + QStringLiteral("gridvarp.exe"), {}, {});
}

// Only an http or https address from the settings is opened; any other value falls back to the
// built-in address.
void TSysInfoForm::v_firmaClick() { platform::ShellOpen(BruksverketAddress(), {}, {}); }

void TSysInfoForm::Label2Click() { platform::ShellOpen(DevartAddress(), {}, {}); }

void TSysInfoForm::v_KompilatorClick() { platform::ShellOpen(CompilerAddress(), {}, {}); }

void TSysInfoForm::Label14Click()
{
    // The page routine is set before printing, so that the print draws the test page. The preview
    // below sets the same routine.
    utskrift::state().PageRoutine = utskrift::TestPage;
    utskrift::PrintPage();
}

void TSysInfoForm::ArkpresseLabelClick()
{
    utskrift::state().PageRoutine = utskrift::TestPage;
    utskrift::ShowPreview();
}

// Double-clicking the logo creates a desktop shortcut.
void TSysInfoForm::Image1DblClick() { CreateDesktopShortcut(); }

// Enables the "Spesial" boxes for the rest of this dialog's life.
void TSysInfoForm::GroupBox4DblClick() { Panel2->setEnabled(true); }

// The "Spesial" boxes act on the shell's own windows; a window that is not
// found is not affected.
namespace {
// Looked up again on each click by its window class, so a restarted taskbar is still found.
platform::ShellWindow taskbar() { return platform::findShellWindow(QStringLiteral("Shell_TrayWnd")); }
}  // namespace

// The checked state is passed straight through: checked turns the setting on.
void TSysInfoForm::cWinTastClick() { platform::setScreenSaverRunning(cWinTast->isChecked()); }

// Checked disables the taskbar window, and unchecked enables it again.
void TSysInfoForm::cWinDisTaskClick() { platform::enableShellWindow(taskbar(), !cWinDisTask->isChecked()); }

void TSysInfoForm::cWinStartKnappClick()
{
    // The start button is looked up as the "Button" child of the taskbar.
    platform::enableShellWindow(platform::findShellChild(taskbar(), QStringLiteral("Button")),
                                !cWinStartKnapp->isChecked());
}

void TSysInfoForm::cWinTrayClick()
{
    // The tray toolbar is a child of the rebar, which is itself a child of the taskbar. Each level
    // is looked up in turn.
    const platform::ShellWindow rebar = platform::findShellChild(taskbar(), QStringLiteral("ReBarWindow32"));
    platform::showShellWindow(platform::findShellChild(rebar, QStringLiteral("ToolBarwindow32")), !cWinTray->isChecked());
}

void TSysInfoForm::cWinShowTaskClick() { platform::showShellWindow(taskbar(), !cWinShowTask->isChecked()); }

void TSysInfoForm::cWinDesktopClick()
{
    // The desktop is the first child of the "ProgMan" window, and checking the box hides it.
    const platform::ShellWindow progman = platform::findShellWindow(QStringLiteral("ProgMan"));
    platform::showShellWindow(platform::firstShellChild(progman), !cWinDesktop->isChecked());
}

// ---------------------------------------------------------------------------

void ShowSystemInformation(QWidget* parent)
{
    // On the heap and watched: should the parent go while the dialog is
    // open, it takes the dialog with it and nothing is deleted twice.
    QPointer<TSysInfoForm> dialog = new TSysInfoForm(parent);
    // exec blocks until the dialog closes, with a local event loop.
    dialog->exec();
    // If the parent was deleted during exec, the pointer is null and the delete does nothing.
    delete dialog.data();
}
