// SPDX-License-Identifier: MIT
// File names as the bytes they are: decoded for the program without loss,
// back to the same bytes for the system, shown with their odd bytes as \xNN.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pathbytes.h"
#include "support/testsupport.h"

namespace {

QByteArray bytes(const char* s) { return QByteArray(s); }

}  // namespace

TEST(PathBytes, EveryNameComesBackAsItsBytesAndIsShownEscaped)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"dir\xff", "dir\\xff"},
        {"\x80", "\\x80"},                       // a continuation byte alone
        {"dir\xe2\x82", "dir\\xe2\\x82"},        // a three-byte sequence cut short
        {"a\xc3z", "a\\xc3z"},                   // a lead byte followed by ASCII
        {"\xc0\xaf", "\\xc0\\xaf"},              // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // a surrogate written as UTF-8
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"Latin-1 \xe6\xf8\xe5", "Latin-1 \\xe6\\xf8\\xe5"},
        {"\xc3\xa6\xc3\xb8\xc3\xa5 mappe", "\xc3\xa6\xc3\xb8\xc3\xa5 mappe"},  // æøå: valid, unchanged
        {"\xf0\x9f\x93\x81\xff", "\xf0\x9f\x93\x81\\xff"},  // outside the BMP, then an odd byte
        {"plain/ascii", "plain/ascii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const QString decoded = platform::pathFromBytes(bytes(c.name));
        EXPECT_EQ(platform::pathBytes(decoded), bytes(c.name));
        EXPECT_EQ(platform::nativePath(decoded), std::string(c.name));
        EXPECT_EQ(platform::pathText(decoded), QString::fromUtf8(c.shown));
    }
    // What is valid UTF-8 decodes as Qt decodes it: names typed in the window
    // and names from the command line are the same strings.
    EXPECT_EQ(platform::pathFromBytes(bytes("\xc3\xa6\xc3\xb8\xc3\xa5")), QStringLiteral("æøå"));
    EXPECT_EQ(platform::pathBytes(QStringLiteral("æøå")), QStringLiteral("æøå").toUtf8());
}

// Every name reads back from the text shown for it to its own bytes, and no
// two names are shown alike: a backslash is doubled, so the four characters
// "\xff" and the byte 0xFF are told apart.
TEST(PathBytes, TheTextOfANameReadsBackToItsBytesOnly)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"a\\b", "a\\\\b"},
        {"\\", "\\\\"},
        {"end\\", "end\\\\"},
        {"\\xff", "\\\\xff"},            // the four characters
        {"\xff", "\\xff"},                // the byte
        {"\\\xff", "\\\\\\xff"},        // a backslash, then the byte
        {"\\x41\\x", "\\\\x41\\\\x"},    // escapes that were never markers
        {"\\\\xff", "\\\\\\\\xff"},      // two backslashes and "xff"
        {"Latin-1 \xe6\xf8\xe5", "Latin-1 \\xe6\\xf8\\xe5"},
        {"\xc3", "\\xc3"},                // a lead byte alone
        {"\xc3\xa6\xc3\xb8\xc3\xa5", "\xc3\xa6\xc3\xb8\xc3\xa5"},  // æøå
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // U+FFFD itself, as valid UTF-8
        {"\xef\xbf\xbd\xff", "\xef\xbf\xbd\\xff"},
        {"\xf0\x9f\x93\x81\\\xff", "\xf0\x9f\x93\x81\\\\\\xff"},  // outside the BMP
        {"plain", "plain"},
    };
    QSet<QString> shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const QString name = platform::pathFromBytes(bytes(c.name));
        const QString text = platform::pathText(name);
        EXPECT_EQ(text, QString::fromUtf8(c.shown));
        EXPECT_EQ(platform::pathBytes(platform::pathFromText(text)), bytes(c.name));
        // Through JSON as the results file keeps it.
        const QByteArray json = QJsonDocument(QJsonObject{{"target", text}}).toJson(QJsonDocument::Compact);
        const QString back = QJsonDocument::fromJson(json).object().value("target").toString();
        EXPECT_EQ(platform::pathBytes(platform::pathFromText(back)), bytes(c.name));
        EXPECT_FALSE(shown.contains(text));
        shown.insert(text);
    }
    // Not written by pathText(), and read as well as can be: a lone or
    // unknown backslash is itself, hex digits in either case.
    EXPECT_EQ(platform::pathBytes(platform::pathFromText(QStringLiteral("a\\q\\x4\\x7f\\"))), bytes("a\\q\\x4\\x7f\\"));
    EXPECT_EQ(platform::pathBytes(platform::pathFromText(QStringLiteral("\\xFF\\xAb"))), bytes("\xff\xab"));
    // Texts written before the backslash was doubled: only \xNN is a byte.
    EXPECT_EQ(platform::pathBytes(platform::pathFromText(QStringLiteral("C:\\dir\\xff\\\\x"), platform::Backslashes::Plain)),
              bytes("C:\\dir\xff\\\\x"));
    // A whole message with its names put in as shown: nothing doubled again,
    // a marker that got in otherwise still shown.
    const QString odd = platform::pathFromBytes(bytes("\\\xff"));
    EXPECT_EQ(platform::markersShown(QStringLiteral("«%1» ").arg(platform::pathText(odd)) + odd),
              QString::fromUtf8("«\\\\\\xff» \\\\xff"));
}

TEST(PathBytes, FolderOfAnOddNameIsFoundAndResolved)
{
    QTemporaryDir dir(testsupport::scratchBase());
    const QByteArray base = dir.path().toUtf8();
    const QByteArray odd = base + "/dir\xff";
    ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    ASSERT_EQ(::symlink("dir\xff", (base + "/link").constData()), 0);
    const QString oddPath = platform::pathFromBytes(odd);

    EXPECT_TRUE(platform::isFolder(oddPath));
    // The name Qt would have made of it is another one, and not there.
    EXPECT_FALSE(platform::isFolder(QString::fromUtf8(odd)));
    const QString real = platform::canonicalPath(platform::pathFromBytes(base + "/link"));
    EXPECT_EQ(platform::pathBytes(real), platform::pathBytes(platform::canonicalPath(oddPath)));
    EXPECT_TRUE(platform::pathBytes(real).endsWith("/dir\xff"));
    EXPECT_TRUE(platform::canonicalPath(oddPath + QStringLiteral("/none")).isEmpty());

    EXPECT_EQ(platform::pathBytes(platform::parentPath(oddPath + QStringLiteral("/log.txt"))), odd);
    EXPECT_EQ(platform::parentPath(QStringLiteral("/top")), QStringLiteral("/"));
    EXPECT_EQ(platform::absolutePath(oddPath + QStringLiteral("/./x/../")), oddPath);
}
