// SPDX-License-Identifier: MIT
#include "engine/testfileset.h"

#include <QFile>
#include <algorithm>

TestFileSet::TestFileSet(EngineState& state, MainHost& host)
    : st_(state), host_(host), BlockBuffer(std::make_unique<Buffer>())
{
    // The block buffer starts all zero, so writes send zeros unless other data is put in it.
    std::fill(std::begin(BlockBuffer->bytes), std::end(BlockBuffer->bytes), 0);
}

QString TestFileSet::TestFileName(int n) const
{
    // File n is named FIL<n> directly under the target folder: FIL1, FIL2, and so on.
    return st_.TestTarget + QStringLiteral("/FIL") + QString::number(n);
}

std::string TestFileSet::nativeName(int n) const
{
    // encodeName gives the bytes of the name as the local file system expects them.
    return QFile::encodeName(TestFileName(n)).toStdString();
}

std::size_t TestFileSet::recordBytes() const
{
    // The run brings the block size into 1 … 65536 before any transfer; this
    // guard keeps the buffer safe for any other caller.
    return static_cast<std::size_t>(std::clamp(st_.config.BlockBytes, 1, kBufferBytes));
}

void TestFileSet::CreateTestFile(int n)
{
    st_.IoStatus = slot(n).create(nativeName(n), recordBytes());
}

void TestFileSet::OpenTestFile(int n)
{
    st_.IoStatus = slot(n).open(nativeName(n), recordBytes());
}

template <bool Writing>
void TestFileSet::transferAll(int n)
{
    platform::RecordFile& f = slot(n);
    const int32_t blocks = st_.config.BlocksPerFile;
    // Each block counts as the open file's record size, or recordBytes() when the file is not
    // open.
    const int64_t step = static_cast<int64_t>(f.isOpen() ? f.recordSize() : recordBytes());
    int failed = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        // A failed block does not stop the loop. Every block is tried, and IoStatus gets the code
        // of the last one that failed, or 0.
        const int rc = Writing ? f.writeRecord(BlockBuffer->bytes) : f.readRecord(BlockBuffer->bytes);
        if (rc != 0)
            failed = rc;
        // Byte counts grow only while the host's flag is on. Panel 1 shows writes and panel 2
        // shows reads.
        if (host_.visBytes()) {
            int64_t& count = Writing ? st_.WriteByteCount : st_.ReadByteCount;
            count += step;
            host_.showByteCount(Writing ? 1 : 2, count);
        }
    }
    st_.IoStatus = failed;
}

void TestFileSet::WriteTestFile(int n) { transferAll<true>(n); }
void TestFileSet::ReadTestFile(int n) { transferAll<false>(n); }

void TestFileSet::CloseTestFile(int n) { st_.IoStatus = slot(n).close(); }

// The deletion's result is ignored and IoStatus is left as the previous step set it.
void TestFileSet::DeleteTestFile(int n) { (void)platform::deleteFile(nativeName(n)); }

void TestFileSet::closeAll()
{
    // Each of the slots 1 … kSlots is closed if it is still open, and close results are ignored.
    for (int n = 1; n <= kSlots; ++n)
        if (slot(n).isOpen())
            (void)slot(n).close();
}
