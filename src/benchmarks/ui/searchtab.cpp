// SPDX-License-Identifier: MIT
#include "benchmarks/ui/searchtab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "benchmarks/searchwalk.h"
#include "benchmarks/systemformat.h"
#include "benchmarks/systemtiming.h"
#include "engine/enginestate.h"
#include "benchmarks/mainhost.h"
#include "platform/messages.h"
#include "platform/regional.h"

namespace {
// Every check box gets a fixed height of 17 pixels. Its caption doubles as its accessible name,
// and the object name is set from name so the box can be found by that name.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(caption);
    c->setGeometry(x, y, w, 17);
    c->setChecked(checked);
    return c;
}
}  // namespace

// Controls sit at fixed pixel positions. The stop box starts checked, with 1000 in stopfil, so a
// fresh tab limits the walk to that many entries.
SearchTab::SearchTab(MainHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("TabSheet2"));

    Label14 = new QLabel(QStringLiteral("Tester den tid det tar å søke på disken etter filer og mapper. Testen er rekursiv "
                                        "og tar alle undermapper og filer på valgt stasjon."),
                         this);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setWordWrap(true);
    Label14->setGeometry(16, 8, 529, 30);
    Label15 = new QLabel(QStringLiteral(" For å avgrense søket på stasjoner med mange filer, anbefales det å sette en stopp "
                                        "på testen etter 1000 filer."),
                         this);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setWordWrap(true);
    Label15->setGeometry(16, 42, 529, 30);

    HI = checkBox(this, "HI", QStringLiteral("Hent dato informasjon. Dette gjør søket tregere"), 16, 80, 529, false);
    HF = checkBox(this, "HF", QStringLiteral("Hent fil informasjon, statusbit og eierskap. Dette gjør testen tregere."), 16, 104,
                  529, false);
    STOP = checkBox(this, "STOP", QStringLiteral("Stopp etter"), 16, 132, 97, true);

    stopfil = new QLineEdit(QStringLiteral("1000"), this);
    stopfil->setObjectName(QStringLiteral("stopfil"));
    stopfil->setGeometry(116, 130, 65, 21);
    Label1 = new QLabel(QStringLiteral("oppføringer"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(188, 133, 100, 16);
    Label1->setBuddy(stopfil);
    stopfil->setAccessibleName(QStringLiteral("Stopp etter oppføringer"));

    BitBtn2 = new QPushButton(QStringLiteral("Start søketest"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(BitBtn2->text());
    BitBtn2->setGeometry(16, 164, 121, 33);
    // The click does not call searchTest directly. It goes through BitBtn2Click, so the walk runs
    // only inside the host's runExclusive.
    connect(BitBtn2, &QPushButton::clicked, this, &SearchTab::BitBtn2Click);
}

void SearchTab::BitBtn2Click()
{
    // The value runExclusive returns is ignored. If the host refuses the run, the user sees no
    // message.
    host_.runExclusive([this] { searchTest(); });
}

void SearchTab::searchTest()
{
    SearchRun run;
    run.dateFlag = HI->isChecked();
    run.attrFlag = HF->isChecked();
    run.stopFlag = STOP->isChecked();
    // The limit is parsed before any state is touched. Text that is not a whole number shows a
    // message and returns, leaving the times and the status panel as they were.
    if (!parseWholeNumber(stopfil->text(), run.limit)) {
        platform::showMessage(platform::invalidIntegerText(stopfil->text()), {}, window());
        return;
    }
    // steps starts at zero and is read back after RunWalk as the number of entries visited, which
    // the status text uses for the count and the average.
    run.steps = 0;
    run.host = &host_;

    EngineState& st = host_.state();
    // The walk keeps to the target the last test used. Before any test has
    // taken one there is none, and the walk would go over the whole machine
    // from "/": it takes the target the controls show, as a run would.
    if (st.TestTarget.isEmpty())
        host_.eBaneChange();
    const QString target = st.TestTarget;
    // starttid is set from the span's start and sumtid from its elapsed days, so stopptid =
    // starttid + sumtid describes the same interval.
    const ElapsedSpan span;
    st.starttid = span.start();
    RunWalk(target, run);
    st.sumtid = span.elapsedDays();
    st.stopptid = st.starttid + st.sumtid;
    st.totalsec = st.sumtid;  // days, as the time-of-day text below wants

    // Days are turned into milliseconds per entry. Example: one second is about 0.0000115741 days;
    // over 500 entries that is 0.0000115741 / 500 × 86,400,000 ≈ 2 ms.
    const double averageMs = static_cast<double>(st.totalsec / run.steps * 1000 * 24 * 60 * 60);
    host_.setStatusPanel(3, QStringLiteral("Forbrukt tid: ") + platform::longTimeText(st.totalsec) +
                                QStringLiteral("     Antall filer og mapper: ") + QString::number(run.steps) +
                                QStringLiteral("   Snitt søketid: ") + FormatFixed(6, 2, averageMs) +
                                QStringLiteral(" ms"));
    // The runner paints the result once the handler has returned.
}
