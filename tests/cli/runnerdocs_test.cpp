// SPDX-License-Identifier: MIT
// What the runners' help texts and man pages say about their options agrees
// with what the parser takes: the same options, in the same order, with the
// same values.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

#include "cli/runoptions.h"
#include "support/testsupport.h"

namespace {

QString readPage(const char* name)
{
    QFile f(QStringLiteral(LYN_SOURCE_DIR "/data/man/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// One line of a man page's source: its request ("TP", "SH", empty for a
// line of text) and the text it shows. The font requests give their words,
// joined without blanks where the fonts alternate (".BR a b" shows "ab");
// "\-" is a dash.
struct RoffLine {
    QString request;
    QString text;
};

QStringList roffArguments(const QString& rest)
{
    QStringList args;
    for (qsizetype i = 0; i < rest.size();) {
        if (rest[i] == u' ') {
            ++i;
        } else if (rest[i] == u'"') {
            const qsizetype end = rest.indexOf(u'"', i + 1);
            args << rest.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? rest.size() : end + 1;
        } else {
            qsizetype end = rest.indexOf(u' ', i);
            if (end < 0)
                end = rest.size();
            args << rest.mid(i, end - i);
            i = end;
        }
    }
    return args;
}

QList<RoffLine> roffLines(const QString& page)
{
    QList<RoffLine> lines;
    for (QString line : page.split(u'\n')) {
        if (line.startsWith(QLatin1String(".\\\"")))
            continue;
        line.replace(QLatin1String("\\-"), QLatin1String("-"));
        if (!line.startsWith(u'.')) {
            lines.append({QString(), line});
            continue;
        }
        const qsizetype blank = line.indexOf(u' ');
        const QString request = line.mid(1, blank < 0 ? -1 : blank - 1);
        const QStringList args = roffArguments(blank < 0 ? QString() : line.mid(blank + 1));
        static const QRegularExpression alternating(QStringLiteral("^[BIR]{2}$"));
        lines.append({request, args.join(alternating.match(request).hasMatch() ? QString() : QStringLiteral(" "))});
    }
    return lines;
}

// The lines of section `name` (".SH name") up to the next one.
QList<RoffLine> section(const QList<RoffLine>& lines, const QString& name)
{
    QList<RoffLine> out;
    bool in = false;
    for (const RoffLine& l : lines) {
        if (l.request == QLatin1String("SH")) {
            in = l.text == name;
            continue;
        }
        if (in)
            out << l;
    }
    return out;
}

// The forms of a synopsis, each as one line of text.
QStringList synopsisForms(const QList<RoffLine>& synopsis)
{
    QStringList forms{QString()};
    for (const RoffLine& l : synopsis) {
        if (l.request == QLatin1String("br"))
            forms << QString();
        else
            forms.last() += u' ' + l.text;
    }
    for (QString& f : forms)
        f = f.simplified();
    return forms;
}

// The options listed under OPTIONS, each as its tag ("--files N"): before
// the first subsection and in each one after it. The lists inside an
// option's text (.RS … .RE) are not options.
QList<QStringList> optionTags(const QList<RoffLine>& options)
{
    QList<QStringList> groups{QStringList()};
    int depth = 0;
    bool tagNext = false;
    for (const RoffLine& l : options) {
        if (l.request == QLatin1String("RS"))
            ++depth;
        else if (l.request == QLatin1String("RE"))
            --depth;
        else if (l.request == QLatin1String("SS"))
            groups << QStringList();
        else if (tagNext && depth == 0)
            groups.last() << l.text.simplified();
        tagNext = l.request == QLatin1String("TP");
    }
    return groups;
}

// The help text's lists of options, each as the tags of its lines
// ("--files N"), in the order shown.
QList<QStringList> helpLists(const QString& help)
{
    static const QRegularExpression entry(QStringLiteral("^  (--?[a-z][a-z-]*)( [A-Z]+)?( |$)"));
    QList<QStringList> lists;
    for (const QString& paragraph : help.split(QStringLiteral("\n\n"))) {
        QStringList tags;
        for (const QString& line : paragraph.split(u'\n')) {
            const QRegularExpressionMatch m = entry.match(line);
            if (m.hasMatch())
                tags << m.captured(1) + m.captured(2);
        }
        if (!tags.isEmpty())
            lists << tags;
    }
    return lists;
}

// The synopsis of "Tilfeldig tilgang" in the help text, on one line.
QString helpAccessSynopsis(const QString& help)
{
    for (const QString& paragraph : help.split(QStringLiteral("\n\n")))
        if (paragraph.trimmed().startsWith(QLatin1String("lynmaler-run --pattern")))
            return paragraph.simplified();
    return {};
}

std::map<QString, RunnerOptionDoc> docsByName()
{
    std::map<QString, RunnerOptionDoc> docs;
    for (const RunnerOptionDoc& d : runnerOptionDocs())
        docs[d.name] = d;
    return docs;
}

// A help list's tag as the man page writes it: an option whose value is
// one of a few names shows them, as the synopsis does.
QString manTag(const QString& helpTag)
{
    const QString name = helpTag.section(u' ', 0, 0);
    const auto docs = docsByName();
    const auto d = docs.find(name);
    if (d == docs.end() || d->second.choices.isEmpty())
        return helpTag;
    return name + u' ' + d->second.choices.join(u'|');
}

TEST(RunnerDocs, EveryOptionIsListedInTheHelpWithTheValueTheParserTakes)
{
    const QList<QStringList> lists = helpLists(runnerHelpText());
    ASSERT_EQ(lists.size(), 3);  // the block transfer run, "Tilfeldig tilgang", --help and --version
    const auto docs = docsByName();
    std::map<QString, int> listed;
    // A value of the kind each value name stands for.
    const std::map<QString, QString> samples{{"N", "2"},           {"BYTES", "4096"}, {"P", "50"},
                                             {"SECONDS", "1,5"},   {"FILE", "x.log"},
                                             {"TIME", "2030-01-01T00:00:00Z"}, {"NAME", "json"}};
    for (qsizetype list = 0; list < lists.size(); ++list) {
        for (const QString& tag : lists[list]) {
            SCOPED_TRACE(tag.toStdString());
            const QString name = tag.section(u' ', 0, 0);
            const QString value = tag.section(u' ', 1);
            ++listed[name];
            const auto d = docs.find(name);
            ASSERT_NE(d, docs.end());
            EXPECT_EQ(value, d->second.value);
            // Taken with its value, in the run whose list it is in.
            QStringList params;
            if (list == 1 && name != QLatin1String("--pattern"))
                params << QStringLiteral("--pattern") << QStringLiteral("random");
            params << name;
            if (!value.isEmpty())
                params << (d->second.choices.isEmpty() ? samples.at(value) : d->second.choices.first());
            const RunnerParse p = parseRunnerOptions(params << QStringLiteral("/tmp"));
            EXPECT_TRUE(p.ok()) << p.error.toStdString();
            // A switch takes no value, and an option with one needs it.
            if (value.isEmpty()) {
                EXPECT_EQ(parseRunnerOptions({name + QStringLiteral("=1"), QStringLiteral("/tmp")}).error,
                          name + QStringLiteral(" tar ingen verdi"));
            } else {
                const QString missing = parseRunnerOptions({name}).error;
                EXPECT_TRUE(missing.startsWith(name + QStringLiteral(" mangler "))) << missing.toStdString();
            }
        }
    }
    // Every option is in a list; only those both runs take, in both.
    for (const auto& [name, d] : docs) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_GE(listed[name], 1);
        EXPECT_LE(listed[name], 2);
        if (!d.alias.isEmpty()) {
            EXPECT_TRUE(parseRunnerOptions({d.alias}).ok());
        }
    }
    EXPECT_EQ(listed.size(), docs.size());
}

TEST(RunnerDocs, TheManPageHasTheOptionsOfTheHelp)
{
    const QString page = readPage("lynmaler-run.1");
    ASSERT_FALSE(page.isEmpty());
    const QList<RoffLine> lines = roffLines(page);
    const QString help = runnerHelpText();

    // The synopsis: the usage line, the one of "Tilfeldig tilgang", and
    // --help or --version.
    const QStringList forms = synopsisForms(section(lines, QStringLiteral("SYNOPSIS")));
    ASSERT_EQ(forms.size(), 3) << forms.join(u'\n').toStdString();
    ASSERT_TRUE(runnerUsageLine().startsWith(QLatin1String("Bruk: ")));
    EXPECT_EQ(forms[0], runnerUsageLine().mid(6));
    EXPECT_EQ(forms[1], helpAccessSynopsis(help));
    const QList<QStringList> lists = helpLists(help);
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(forms[2], QStringLiteral("lynmaler-run ") + lists[2].join(QStringLiteral(" | ")));

    // OPTIONS: those of the block transfer run, then under "Random access"
    // those of --pattern and last --help and --version.
    const QList<QStringList> tags = optionTags(section(lines, QStringLiteral("OPTIONS")));
    ASSERT_EQ(tags.size(), 2);
    QStringList transfer, access;
    for (const QString& t : lists[0])
        transfer << manTag(t);
    for (const QString& t : lists[1] + lists[2])
        access << manTag(t);
    EXPECT_EQ(tags[0], transfer);
    EXPECT_EQ(tags[1], access);
}

// lynmaler-mpi's page says in the first sentence of its OPTIONS which
// options of lynmaler-run it does not take; its synopsis and help come from
// the same table.
TEST(RunnerDocs, TheMpiManPageNamesTheOptionsItRefuses)
{
    const QString page = readPage("lynmaler-mpi.1");
    ASSERT_FALSE(page.isEmpty());
    QString text;
    for (const RoffLine& l : section(roffLines(page), QStringLiteral("OPTIONS")))
        text += l.text + u' ';
    const QString first = text.section(QStringLiteral(". "), 0, 0);
    ASSERT_TRUE(first.startsWith(QLatin1String("Those of the block transfer run"))) << first.toStdString();
    QStringList named;
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    for (auto it = option.globalMatch(first); it.hasNext();)
        named << it.next().captured();
    QStringList refused;
    for (const RunnerOptionDoc& d : runnerOptionDocs())
        if (!d.mpi)
            refused << d.name;
    ASSERT_FALSE(refused.isEmpty());
    named.sort();
    refused.sort();
    EXPECT_EQ(named, refused);
    for (const QString& r : refused)
        EXPECT_FALSE(mpiUsageLine().contains(r)) << r.toStdString();
}

}  // namespace
