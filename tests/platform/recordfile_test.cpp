// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/recordfile.h"

namespace {

// A name planted in the test folder where a test file should be made, and
// the file outside the folder that must never be touched.
class PlantedNames : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder holding an empty target folder, where test files are
    // made, and a second folder with a file of known bytes; a test passes only if those bytes and
    // that folder come through unchanged.
    void SetUp() override
    {
        // A fatal assert in SetUp skips the test body, so no test runs against the empty paths of
        // a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath("target");
        outsideFolder = dir.filePath("outside");
        outside = outsideFolder + "/precious";
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(QDir().mkpath(outsideFolder));
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile is closed and flushed when it goes out of scope at the end of SetUp, before
        // any test reads the bytes back.
        f.write(kPrecious);
        // A pipe or device that blocked an open would hang the test run:
        // this ends it instead.
        ::alarm(20);
    }
    // alarm(0) cancels the pending alarm, so it cannot fire during a later test.
    void TearDown() override { ::alarm(0); }
    // The native-encoded path of the one name every test plants something at or creates, as the
    // std::string that RecordFile takes.
    std::string fil1() const { return QFile::encodeName(target + "/FIL1").toStdString(); }
    // Gives an empty array when the file cannot be opened, so a deleted outside file also fails a
    // comparison with kPrecious.
    QByteArray outsideBytes() const
    {
        QFile f(outside);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline const QByteArray kPrecious = QByteArrayLiteral("precious data");
    QTemporaryDir dir;
    QString target, outsideFolder, outside;
};

// HardLink gives the outside file a second name inside the target folder, so the name holds a
// regular file whose link count is two.
enum class Plant { LinkToFile, LinkToFolder, DanglingLink, Fifo, Folder, DeviceLink, HardLink };

struct PlantCase {
    const char* what;
    Plant plant;
};

// For each plant, both create and open must return 5 within two seconds, leave the object closed,
// and make a later writeRecord return 103 without reaching the file the name leads to.
TEST_F(PlantedNames, CreateAndOpenRefuseAnythingButARegularFileAtOnce)
{
    const PlantCase cases[] = {
        {"link to a file", Plant::LinkToFile},      {"link to a folder", Plant::LinkToFolder},
        {"dangling link", Plant::DanglingLink},     {"named pipe", Plant::Fifo},
        {"folder", Plant::Folder},                  {"link to /dev/zero", Plant::DeviceLink},
        {"second name of an outside file", Plant::HardLink},
    };
    for (const PlantCase& c : cases) {
        for (const bool creating : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (creating ? ", create" : ", open"));
            // The unlink and rmdir clear what the previous case planted; whichever does not fit
            // the planted kind fails, and its result is ignored.
            const std::string name = fil1();
            ::unlink(name.c_str());
            ::rmdir(name.c_str());
            switch (c.plant) {
            case Plant::LinkToFile: ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), name.c_str()), 0); break;
            case Plant::LinkToFolder: ASSERT_EQ(::symlink(QFile::encodeName(outsideFolder).constData(), name.c_str()), 0); break;
            case Plant::DanglingLink:
                ASSERT_EQ(::symlink(QFile::encodeName(outsideFolder + "/new").constData(), name.c_str()), 0);
                break;
            case Plant::Fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); break;
            case Plant::Folder: ASSERT_EQ(::mkdir(name.c_str(), 0777), 0); break;
            case Plant::DeviceLink: ASSERT_EQ(::symlink("/dev/zero", name.c_str()), 0); break;
            case Plant::HardLink: ASSERT_EQ(::link(QFile::encodeName(outside).constData(), name.c_str()), 0); break;
            }
            platform::RecordFile f;
            // Opening a FIFO with no other end blocks, so the elapsed time shows the call refused
            // the name without opening it.
            const auto start = std::chrono::steady_clock::now();
            const int rc = creating ? f.create(name, 512) : f.open(name, 512);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            EXPECT_EQ(rc, 5);
            EXPECT_FALSE(f.isOpen());
            EXPECT_EQ(f.writeRecord(kPrecious.constData()), 103);
            EXPECT_EQ(outsideBytes(), kPrecious);
            // The dangling link names this path; a create that followed the link would make this
            // file.
            EXPECT_FALSE(QFileInfo::exists(outsideFolder + "/new"));
        }
    }
    // Deleting the planted link removes the link, never what it names.
    ASSERT_EQ(::unlink(fil1().c_str()), 0);
    // The loop's last plant, the hard link, was removed just above; the new symbolic link checks
    // that deleteFile removes only the link.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), fil1().c_str()), 0);
    EXPECT_EQ(platform::deleteFile(fil1()), 0);
    EXPECT_EQ(outsideBytes(), kPrecious);
}

TEST_F(PlantedNames, ADeviceNodeIsNotOpenedAsATestFile)
{
    platform::RecordFile f;
    // /dev/null is a device reached by its own name, not through a link, and gets the same
    // refusal.
    EXPECT_EQ(f.open("/dev/null", 512), 5);
    EXPECT_FALSE(f.isOpen());
}

TEST_F(PlantedNames, ARegularFileIsCreatedWrittenAndReadBack)
{
    platform::RecordFile f;
    // The record size is 4, so "abcd" fills exactly one record.
    ASSERT_EQ(f.create(fil1(), 4), 0);
    EXPECT_EQ(f.writeRecord("abcd"), 0);
    EXPECT_EQ(f.close(), 0);
    ASSERT_EQ(f.open(fil1(), 4), 0);
    char buf[4] = {};
    EXPECT_EQ(f.readRecord(buf), 0);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(f.close(), 0);
    platform::RecordFile g;
    // A second object creating over the file written above: the zero size shows the earlier record
    // is gone.
    ASSERT_EQ(g.create(fil1(), 4), 0);
    struct stat st {};
    ASSERT_EQ(::stat(fil1().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);  // an existing file is emptied and reused
}

}  // namespace

namespace {

// The file f made is moved away and a new file with the same name and owner takes its place; f
// must then refuse create, open and remove with Replaced, leaving the new file's bytes unchanged.
TEST_F(PlantedNames, ASlotEmptiesReadsAndRemovesOnlyTheFileItMade)
{
    platform::RecordFile f;
    ASSERT_EQ(f.create(fil1(), 4), 0);
    EXPECT_EQ(f.writeRecord("abcd"), 0);
    EXPECT_EQ(f.close(), 0);
    // Another file of this user, with one name, put in its place.
    ASSERT_EQ(::rename(fil1().c_str(), (fil1() + ".old").c_str()), 0);
    const QString name = target + "/FIL1";
    {
        QFile other(name);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(kPrecious);
    }
    EXPECT_EQ(f.create(fil1(), 4), 5);
    EXPECT_EQ(f.refusal(), platform::Refusal::Replaced);
    EXPECT_EQ(f.open(fil1(), 4), 5);
    EXPECT_EQ(f.refusal(), platform::Refusal::Replaced);
    EXPECT_EQ(f.remove(fil1()), 5);
    EXPECT_FALSE(f.isOpen());
    QFile other(name);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), kPrecious);
    other.close();
    // A new run's slot takes a file of ours again, and removes it.
    f.forget();
    ASSERT_EQ(f.create(fil1(), 4), 0);
    EXPECT_EQ(f.refusal(), platform::Refusal::None);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(QFileInfo(name).size(), 0);
    EXPECT_EQ(f.remove(fil1()), 0);
    EXPECT_FALSE(QFileInfo::exists(name));
}

}  // namespace
