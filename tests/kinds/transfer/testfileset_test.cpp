// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kinds/transfer/testfileset.h"
#include "support/testsupport.h"

namespace {

TEST(TestFileSet, FileRemovedBetweenWritingAndReading)
{
    QTemporaryDir dir;
    EngineState st;
    st.TestTarget = dir.path();
    st.config.BlocksPerFile = 2;
    testsupport::FakeHost view;
    TestFileSet files(st, view);
    // TestFileName joins the target folder, "/FIL" and the slot number with no padding, so slot 7
    // gives FIL7.
    EXPECT_EQ(files.TestFileName(7), dir.path() + QStringLiteral("/FIL7"));
    files.CreateTestFile(1);
    EXPECT_EQ(st.IoStatus, 0);
    files.WriteTestFile(1);
    EXPECT_EQ(st.IoStatus, 0);
    files.CloseTestFile(1);
    // Two blocks give 2048 bytes, so each block written here is 1024 bytes.
    EXPECT_EQ(QFile(files.TestFileName(1)).size(), 2 * 1024);
    ASSERT_TRUE(QFile::remove(files.TestFileName(1)));
    // With the file gone the open fails with 2 and the slot stays unopened, so the read and close
    // after it each report 103.
    files.OpenTestFile(1);
    EXPECT_EQ(st.IoStatus, 2);
    files.ReadTestFile(1);
    EXPECT_EQ(st.IoStatus, 103);
    files.CloseTestFile(1);
    EXPECT_EQ(st.IoStatus, 103);
}

TEST(TestFileSet, CreateEmptiesAnOldFileAndZeroBlocksWriteNothing)
{
    QTemporaryDir dir;
    EngineState st;
    st.TestTarget = dir.path();
    testsupport::FakeHost view;
    TestFileSet files(st, view);
    {
        // A 5000-byte file left in slot 3's place before the run, which the create must empty.
        QFile old(files.TestFileName(3));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    st.config.BlocksPerFile = 0;
    files.CreateTestFile(3);
    files.WriteTestFile(3);
    EXPECT_EQ(st.IoStatus, 0);
    // Binding an open slot again closes it first instead of leaking it.
    files.CreateTestFile(3);
    EXPECT_TRUE(files.isOpen(3));
    files.CloseTestFile(3);
    // Size 0 shows the create emptied the old 5000 bytes and zero blocks wrote nothing.
    EXPECT_EQ(QFile(files.TestFileName(3)).size(), 0);
    files.DeleteTestFile(3);
    EXPECT_FALSE(QFile::exists(files.TestFileName(3)));
}

}  // namespace
