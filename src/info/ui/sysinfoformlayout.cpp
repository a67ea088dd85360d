// SPDX-License-Identifier: MIT
// The widgets of "Norvalde systeminformasjon" at their fixed places: the
// white header, the tab pages and the button panel. Each link is connected
// to its handler where it is made; the texts are filled in by FormShow.
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <initializer_list>

#include "info/ui/sysinfoform.h"
#include "platform/ui/jpegdecode.h"

namespace {

using Slot = void (TSysInfoForm::*)();

// The caption column starts at kLeft, the value column at kValueX; rows
// are kRow apart.
constexpr int kLeft = 8;
constexpr int kValueX = 176;
constexpr int kRow = 20;
// Rows 20 apart with labels 17 high leave 3 pixels between one row's label and the next.
constexpr int kLabelHeight = 17;

// The line under the product name in the header.
constexpr char16_t kHeaderLine[] = u"Måling av overføringshastighet";

// Makes a plain label of fixed height at the given place. The label is a Qt child of `parent`, so
// it is deleted with it. The object name is given here because the widgets carry the names of
// their form fields.
QLabel* plain(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, kLabelHeight);
    return l;
}

// Makes a link label and wires its click to `onClick` on `form`. makeLink runs before any text is
// set; FormShow fills the text later. The connection has `form` as its context, so it ends when
// the dialog goes.
ClickLabel* link(QWidget* parent, const char* name, int x, int y, int w, TSysInfoForm* form, Slot onClick)
{
    auto* l = new ClickLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, kLabelHeight);
    l->makeLink();
    QObject::connect(l, &ClickLabel::clicked, form, onClick);
    return l;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, int y)
{
    // The caption width is 176 - 8 - 4 = 164. A caption at x 8 therefore ends at 172, 4 pixels
    // short of the value column.
    return plain(parent, name, text, kLeft, y, kValueX - kLeft - 4);
}

QFont boldened(QFont f)
{
    // `f` is a copy of the caller's current font, so the family and pixel size stay as they are
    // and only the weight changes.
    f.setBold(true);
    return f;
}

// A caption with a text value beside it.
struct TextRow {
    const char* captionName;
    const char* caption;
    const char* valueName;
    // The address of the form's member pointer; textRows stores the new label there.
    QLabel** value;
};

// A caption with a link beside it.
struct LinkRow {
    const char* captionName;
    const char* caption;
    const char* valueName;
    ClickLabel** value;
    // The form's handler for this row's link, connected to its clicked signal.
    Slot onClick;
};

// Lays out `rows` one under the other from `y`; gives the y of the next row.
int textRows(QWidget* tab, int y, std::initializer_list<TextRow> rows)
{
    // Each row gets a caption at kLeft and a value 330 wide at kValueX. For example, the four rows
    // that start at 34 land at 34, 54, 74 and 94, and 114 is returned.
    for (const TextRow& r : rows) {
        caption(tab, r.captionName, QString::fromUtf8(r.caption), y);
        *r.value = plain(tab, r.valueName, {}, kValueX, y, 330);
        y += kRow;
    }
    return y;
}

// Works like textRows, but the value is a link of the given width. Callers that place nothing
// below may ignore the y it returns.
int linkRows(QWidget* tab, int y, int width, TSysInfoForm* form, std::initializer_list<LinkRow> rows)
{
    for (const LinkRow& r : rows) {
        caption(tab, r.captionName, QString::fromUtf8(r.caption), y);
        *r.value = link(tab, r.valueName, kValueX, y, width, form, r.onClick);
        y += kRow;
    }
    return y;
}

}  // namespace

void TSysInfoForm::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel3"));
    header->setGeometry(0, 0, 527, 81);
    // Without autofill the white Window colour of the palette would not be painted, and the header
    // would take the dialog's background.
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, Qt::white);
    header->setPalette(p);

    // The logo; a double-click on it puts a shortcut on the desktop.
    Image1 = new ClickLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(4, 4, 73, 73);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(QStringLiteral("Logo"));
    // The file is read through QFile, so a resource path such as ":/logo.jpg" works as well as a
    // file on disk. If the file cannot be opened or does not decode, the label keeps no picture
    // and only its accessible name.
    QFile logo(logoPath());
    if (logo.open(QIODevice::ReadOnly)) {
        const QImage image = platform::decodeJpeg(logo.readAll());
        if (!image.isNull())
            Image1->setPixmap(
                QPixmap::fromImage(image.scaled(73, 73, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // Only the double-click is wired. Image1 is never made a link, so it takes no keyboard focus
    // and Enter does nothing on it.
    connect(Image1, &ClickLabel::doubleClicked, this, &TSysInfoForm::Image1DblClick);

    // The product name, big and green; a double-click on it unlocks the
    // "Spesial" boxes.
    Label13 = new ClickLabel(header);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setGeometry(84, 14, 435, 28);
    Label13->setAlignment(Qt::AlignCenter);
    // font() is the 12-pixel font the constructor set before it called buildHeader. Here it
    // becomes 19 pixels and bold.
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(19);
    Label13->setFont(big);
    QPalette green = Label13->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    Label13->setPalette(green);
    // The double-click goes to GroupBox4DblClick, which enables Panel2 on the hidden "Spesial"
    // page.
    connect(Label13, &ClickLabel::doubleClicked, this, &TSysInfoForm::GroupBox4DblClick);

    Label16 = new QLabel(QString::fromUtf16(kHeaderLine), header);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setGeometry(84, 48, 435, 16);
    Label16->setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPixelSize(11);
    Label16->setFont(small);
    // The sub-line reuses the green palette of the product name.
    Label16->setPalette(green);
}

void TSysInfoForm::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    // The header runs to 81, these pages span 253, and the button panel takes 41. Together that is
    // 81 + 253 + 41 = 375, the dialog's fixed height.
    PageControl1->setGeometry(0, 81, 527, 253);
    struct Page {
        const char* name;
        const char* text;
        void (TSysInfoForm::*build)(QWidget*);
    };
    const Page pages[] = {
        {"TabProgram", "Program", &TSysInfoForm::buildProgramTab},
        {"TabFiler", "Filer og mapper", &TSysInfoForm::buildFilesTab},
        {"TabWindows", "Windows", &TSysInfoForm::buildWindowsTab},
        {"TabGridvarp", "Gridvarp", &TSysInfoForm::buildGridvarpTab},
        {"TabBruksverket", "Bruksverket", &TSysInfoForm::buildBruksverketTab},
        {"TabRapport", "Rapport", &TSysInfoForm::buildReportTab},
        {"TabSpesial", "Spesial", &TSysInfoForm::buildSpecialTab},
    };
    // Each page is filled by its build function before it is added. addTab makes the tab widget
    // its parent, so the page needs none when it is made.
    for (const Page& t : pages) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(t.name));
        (this->*t.build)(page);
        PageControl1->addTab(page, QString::fromUtf8(t.text));
    }
    // The last page is there for whoever knows where to double-click; its
    // tab is not shown.
    SpesialTab = PageControl1->widget(PageControl1->count() - 1);
    // count() - 1 is the "Spesial" page only while it stays last in `pages`. Hiding the tab keeps
    // the page and its boxes in being.
    PageControl1->setTabVisible(PageControl1->count() - 1, false);
    // Opens on "Program", so the hidden tab is never the current one at start.
    PageControl1->setCurrentIndex(0);
}

void TSysInfoForm::buildButtonPanel()
{
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    // At y 334 and 41 high, the panel ends at 375, the bottom of the dialog.
    bottom->setGeometry(0, 334, 527, 41);
    BitBtn1 = new QPushButton(QStringLiteral("Lukk"), bottom);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(436, 8, 83, 25);
    // As the default button it takes Enter in the dialog. Through BitBtn1Click that calls accept
    // and closes the dialog.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TSysInfoForm::BitBtn1Click);
}

void TSysInfoForm::buildProgramTab(QWidget* tab)
{
    // 503 wide from x 8, so the full program path has nearly the whole page width. FormShow sets
    // it again as the tooltip.
    cProgramnavn = plain(tab, "cProgramnavn", {}, kLeft, 8, 503);
    cProgramnavn->setFont(boldened(cProgramnavn->font()));
    // Four text rows from 34 return 114. The compiler link then takes 114, and xmlv goes at 134.
    int y = textRows(tab, 34,
                     {
                         {"Label1", "Init versjon", "v_init", &v_init},
                         {"Label7", "Build nr.", "v_build", &v_build},
                         {"Label9", "Build dato", "n_build", &n_build},
                         {"Label6", "Build ID", "v_id", &v_id},
                     });
    y = linkRows(tab, y, 330, this,
                 {{"Label3", "Kompilert med", "v_Kompilator", &v_Kompilator, &TSysInfoForm::v_KompilatorClick}});
    xmlv = plain(tab, "xmlv", {}, kLeft, y, 330);

    // The parameters' row stands a little apart; the memo is shown only
    // when there are parameters to list.
    lParameter = plain(tab, "lParameter", {}, kLeft, 40 + 6 * kRow, 160);
    ParamMemo = new QPlainTextEdit(tab);
    ParamMemo->setObjectName(QStringLiteral("ParamMemo"));
    // The memo sits at 38 + 120 = 158, two pixels above its caption at 160. It starts 4 pixels
    // left of the value column.
    ParamMemo->setGeometry(kValueX - 4, 38 + 6 * kRow, 335, 64);
    ParamMemo->setReadOnly(true);
    ParamMemo->setFrameShape(QFrame::NoFrame);
    ParamMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette mp = ParamMemo->palette();
    // Base takes the Button colour, so the read-only memo reads as part of the page rather than as
    // an entry field.
    mp.setColor(QPalette::Base, mp.color(QPalette::Button));
    ParamMemo->setPalette(mp);
    ParamMemo->setAccessibleName(QStringLiteral("Parameter"));
    // Hidden from the start. FormShow shows it only when there are parameters.
    ParamMemo->hide();
}

void TSysInfoForm::buildFilesTab(QWidget* tab)
{
    auto group = [tab](const char* name, const QString& title, int y, int h) {
        auto* g = new QGroupBox(title, tab);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(kLeft, y, 503, h);
        return g;
    };
    // The groups are stacked with 4-pixel gaps: 4 to 64, 68 to 110, 114 to 156, then 160. Each
    // link sits at x 10 and is 485 wide, inside the 503-wide group.
    QGroupBox* g1 = group("GroupBox1", QStringLiteral("Inifil"), 4, 60);
    // This click opens SettingsFilePath() in Notepad, not the label's text. The nb_fil link below
    // opens its own text.
    n_fil = link(g1, "n_fil", 10, 18, 485, this, &TSysInfoForm::BitBtn3Click);
    nb_fil = link(g1, "nb_fil", 10, 37, 485, this, &TSysInfoForm::nb_filClick);
    QGroupBox* g5 = group("GroupBox5", QStringLiteral("Loggfil:"), 68, 42);
    // Goes to BitBtn2Click, which writes this run's log to the file before it opens it.
    eLogfil = link(g5, "eLogfil", 10, 18, 485, this, &TSysInfoForm::BitBtn2Click);
    QGroupBox* g6 = group("GroupBox6", QStringLiteral("Datamappe:"), 114, 42);
    cData = link(g6, "cData", 10, 18, 485, this, &TSysInfoForm::cDataClick);
    QGroupBox* g2 = group("GroupBox2", QStringLiteral("Andre:"), 160, 42);
    NotesLabel = link(g2, "NotesLabel", 10, 18, 485, this, &TSysInfoForm::NotesLabelClick);
}

void TSysInfoForm::buildWindowsTab(QWidget* tab)
{
    int y = textRows(tab, 8,
                     {
                         {"Label4", "Minne tilgjengelig for Windows", "PhysMem", &PhysMem},
                         {"Label8", "Minne i bruk", "FreeRes", &FreeRes},
                     });
    // The two memory rows take 8 and 28, so the platform line is at 48. The links start one row
    // and 6 pixels lower, at 74, and run five rows to 154.
    v_platform = plain(tab, "v_platform", {}, kLeft, y, 503);
    linkRows(tab, y + kRow + 6, 335, this,
             {
                 {"Label10", "Systemområde", "n_system", &n_system, &TSysInfoForm::n_systemClick},
                 {"Label17", "Programdata", "ProgramdataLabel", &ProgramdataLabel,
                  &TSysInfoForm::ProgramdataLabelClick},
                 {"Label18", "Midlertidige filer:", "Innstillinger", &Innstillinger,
                  &TSysInfoForm::InnstillingerClick},
                 {"Label5", "Hosts:", "lHosts", &lHosts, &TSysInfoForm::lHostsClick},
                 {"Label11", "Lmhosts:", "lLMHosts", &lLMHosts, &TSysInfoForm::lLMHostsClick},
             });
}

void TSysInfoForm::buildGridvarpTab(QWidget* tab)
{
    GridvarpLabel = link(tab, "GridvarpLabel", kLeft, 8, 300, this, &TSysInfoForm::GridvarpLabelClick);
    GridvarpLabel->setFont(boldened(GridvarpLabel->font()));
    GridvarpLabel->setToolTip(QStringLiteral("Start Gridvarp Database Desktop"));
    // The facts of the database, one a row after a blank one.
    const std::pair<const char*, QLabel**> facts[] = {
        {"Versjon", &Versjon}, {"Dato", &Dato}, {"Bruker", &Bruker}, {"Peker", &Peker}, {"GridvarpCache", &GridvarpCache},
    };
    // Starting at 8 + 40 = 48 leaves the row at 28 blank under the Gridvarp link. The five facts
    // fill 48 through 128.
    int y = 8 + 2 * kRow;
    for (const auto& [name, label] : facts) {
        *label = plain(tab, name, {}, kLeft, y, 400);
        y += kRow;
    }
}

void TSysInfoForm::buildBruksverketTab(QWidget* tab)
{
    v_firma = link(tab, "v_firma", kLeft, 8, 400, this, &TSysInfoForm::v_firmaClick);
    v_firma->setFont(boldened(v_firma->font()));
    // Fixed here. FormShow changes only this link's tooltip, to show the web address.
    v_firma->setText(QStringLiteral("Bruksverket SQL 6.00"));
    Label2 = link(tab, "Label2", kLeft, 8 + 2 * kRow, 160, this, &TSysInfoForm::Label2Click);
    Label2->setText(QStringLiteral("Databaseversjon "));
    Label2->setToolTip(QStringLiteral("Gå til Devarts hjemmeside"));
    // Sits beside Label2 in the value column on the same row, y 48.
    v_Flash = plain(tab, "v_Flash", {}, kValueX, 8 + 2 * kRow, 330);
}

void TSysInfoForm::buildReportTab(QWidget* tab)
{
    // "Utskrift og forhåndsvisning": two links in one sentence, each as
    // wide as its word.
    Label14 = link(tab, "Label14", kLeft, 8, 10, this, &TSysInfoForm::Label14Click);
    // The width of 10 given to link is only a start; adjustSize fits the label to the word.
    Label14->setText(QStringLiteral("Utskrift"));
    Label14->adjustSize();
    Label15 = plain(tab, "Label15", QStringLiteral("og"), 0, 8, 10);
    Label15->adjustSize();
    // Label15 is moved after it is sized. Label19's x below is read from Label15's place, so this
    // order is needed or the third word would overlap.
    Label15->move(Label14->x() + Label14->width() + 3, 8);
    Label19 = link(tab, "Label19", Label15->x() + Label15->width() + 3, 8, 10, this,
                   &TSysInfoForm::ArkpresseLabelClick);
    Label19->setText(QStringLiteral("forhåndsvisning"));
    Label19->adjustSize();
    // This row's link and Label19 both go to ArkpresseLabelClick, which shows the test page in
    // preview. Label14 prints it.
    linkRows(tab, 8 + 2 * kRow, 330, this,
             {{"Label12", "Rapportgenerator", "ArkpresseLabel", &ArkpresseLabel, &TSysInfoForm::ArkpresseLabelClick}});
}

void TSysInfoForm::buildSpecialTab(QWidget* tab)
{
    // Locked until the product name is double-clicked.
    Panel2 = new QFrame(tab);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setGeometry(kLeft, 8, 503, 160);
    // A disabled frame disables every check box inside it. None can change until the product name
    // is double-clicked.
    Panel2->setEnabled(false);
    struct Box {
        const char* name;
        const char* caption;
        QCheckBox** box;
        Slot onToggle;
    };
    const Box boxes[] = {
        {"cWinTast", "Ikke tillat systemtaster", &cWinTast, &TSysInfoForm::cWinTastClick},
        {"cWinDisTask", "Sperr oppgavelinje", &cWinDisTask, &TSysInfoForm::cWinDisTaskClick},
        {"cWinStartKnapp", "Sperr startknappen", &cWinStartKnapp, &TSysInfoForm::cWinStartKnappClick},
        {"cWinTray", "Skjul systemstatusfelt", &cWinTray, &TSysInfoForm::cWinTrayClick},
        {"cWinShowTask", "Skjul oppgavelinje", &cWinShowTask, &TSysInfoForm::cWinShowTaskClick},
        {"cWinDesktop", "Skjul skrivebord", &cWinDesktop, &TSysInfoForm::cWinDesktopClick},
    };
    int y = 8;
    for (const Box& b : boxes) {
        auto* c = new QCheckBox(QString::fromUtf8(b.caption), Panel2);
        c->setObjectName(QString::fromLatin1(b.name));
        c->setGeometry(12, y, 300, 20);
        // toggled fires on any change of the checked state, by the user or by code. Each handler
        // reads isChecked() to learn the new state.
        connect(c, &QCheckBox::toggled, this, b.onToggle);
        *b.box = c;
        // Boxes 24 apart from 8 land at 8, 32, … 128. The last one ends at 148, inside the panel's
        // 160.
        y += 24;
    }
}
