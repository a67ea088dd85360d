// SPDX-License-Identifier: MIT
// The line beside an error's code and text that says what failed: the
// operation, the file or folder, and the system's reason.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/errortexts.h"
#include "engine/resultfields.h"
#include "kinds/transfer/transferrun.h"
#include "platform/pathbytes.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"

using testsupport::ClockScope;
using testsupport::FakeClock;
using testsupport::FileLayerScope;
using testsupport::fileCalls;
using testsupport::scratchBase;

namespace {

TEST(IoReason, TheErrnoValuesUsersMeetAreToldInNorwegian)
{
    struct Case { int err; const char16_t* text; };
    const Case cases[] = {
        {ENOSPC, u"disken er full"},
        {EDQUOT, u"kvoten er brukt opp"},
        {EACCES, u"ingen tilgang"},
        {EPERM, u"ingen tilgang"},
        {ENOENT, u"finnes ikke"},
        {EROFS, u"skrivebeskyttet filsystem"},
        {EIO, u"inn-/utdatafeil"},
        {ENAMETOOLONG, u"navnet er for langt"},
        {EOPNOTSUPP, u"filsystemet støtter ikke operasjonen"},
        {ELOOP, u"er en symbolsk lenke"},
        {ENOTCONN, u"forbindelsen til serveren er brutt"},
        {ETIMEDOUT, u"serveren svarte ikke i tide"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IoReasonText(c.err), QString::fromUtf16(c.text)) << "errno " << c.err;
    EXPECT_TRUE(IoReasonText(0).isEmpty());
    // Every server that goes away says so.
    for (int err : {ENOTCONN, ESTALE, EHOSTDOWN, ETIMEDOUT, ECONNRESET, ENETUNREACH})
        EXPECT_TRUE(IoReasonText(err).contains(QStringLiteral("server"))
                    || IoReasonText(err).contains(QStringLiteral("nettverk")))
            << "errno " << err;
    // On a share an I/O error is the server's; on a local disk it is not.
    EXPECT_EQ(IoReasonText(EIO, true), QStringLiteral("serveren svarer ikke eller er borte (inn-/utdatafeil)"));
    EXPECT_TRUE(IsNetworkFileSystem(QStringLiteral("cifs")));
    EXPECT_TRUE(IsNetworkFileSystem(QStringLiteral("nfs4")));
    EXPECT_TRUE(IsNetworkFileSystem(QStringLiteral("fuse.sshfs")));
    EXPECT_FALSE(IsNetworkFileSystem(QStringLiteral("ext4")));
    EXPECT_FALSE(IsNetworkFileSystem(QStringLiteral("tmpfs")));
    // Anything else: the system's own words.
    EXPECT_EQ(IoReasonText(ENOLINK), QString::fromLocal8Bit(std::strerror(ENOLINK)));
}

TEST(IoReason, TheLineNamesTheOperationTheFileAndTheReason)
{
    using platform::IoOp;
    const QString f = QStringLiteral("/mnt/nas/FIL26");
    EXPECT_EQ(IoFailureText({IoOp::Write, f, ENOSPC, {}}),
              QStringLiteral("Skriving til «/mnt/nas/FIL26» mislyktes: disken er full"));
    EXPECT_EQ(IoFailureText({IoOp::Write, f, EIO, {}}, QStringLiteral("cifs")),
              QStringLiteral("Skriving til «/mnt/nas/FIL26» mislyktes: "
                             "serveren svarer ikke eller er borte (inn-/utdatafeil)"));
    EXPECT_EQ(IoFailureText({IoOp::Delete, f, EBUSY, {}}),
              QStringLiteral("Sletting av «/mnt/nas/FIL26» mislyktes: er i bruk"));
    // A refusal of the program's own says its reason, not the errno's.
    EXPECT_EQ(IoFailureText({IoOp::Open, f, EACCES, QStringLiteral("eies av en annen bruker")}),
              QStringLiteral("Åpning av «/mnt/nas/FIL26» mislyktes: eies av en annen bruker"));
    EXPECT_EQ(IoFailureText({IoOp::Folder, QStringLiteral("/mnt/x"), ENOENT, {}}),
              QStringLiteral("Mappen «/mnt/x» finnes ikke"));
    EXPECT_EQ(IoFailureText({IoOp::Folder, QStringLiteral("/dev/null"), ENOTDIR, QStringLiteral("en enhet")}),
              QStringLiteral("«/dev/null» er ikke en mappe, men en enhet"));
    // A name that is not UTF-8 shows its odd byte, as every path text does.
    EXPECT_EQ(IoFailureText({IoOp::Create, platform::pathFromBytes(QByteArray("/tmp/\xff/FIL1")), EACCES, {}}),
              QStringLiteral("Oppretting av «/tmp/\\xff/FIL1» mislyktes: ingen tilgang"));
    EXPECT_TRUE(IoFailureText({}).isEmpty());
}

class ErrorDetailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        st.TestTarget = dir.path();
        clock.stepPerRead = 1.0;
        view.fields = {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("512"), QStringLiteral("1")};
    }
    QString file(int n) const { return u'«' + dir.path() + QStringLiteral("/FIL%1»").arg(n); }
    // The run's error as the user gets it: the code, the table's text, the
    // line beside them; the log's lines after the code's two error lines are the same.
    void expectError(int code, const QString& detail)
    {
        EXPECT_EQ(st.IoStatus, code);
        ASSERT_EQ(view.records.size(), 1u);
        const ResultRecord& r = view.records.front();
        EXPECT_EQ(r.errorCode, code);
        EXPECT_EQ(r.errorText, IoErrorText(code));
        EXPECT_EQ(r.errorDetail, detail);
        // A failed close still leaves the run's result line before them.
        ASSERT_GE(view.log.size(), 3) << view.log.join(u'|').toStdString();
        const qsizetype n = view.log.size();
        EXPECT_TRUE(view.log[n - 3].endsWith(QStringLiteral(" FEIL på /  [/dev/test]")));
        EXPECT_EQ(view.log[n - 2], QStringLiteral("Feil nr.%1, ").arg(code) + IoErrorText(code));
        EXPECT_EQ(view.log[n - 1], detail);
        EXPECT_EQ(recordToJson(r).value(QStringLiteral("error_detail")).toString(), detail);
    }
    QTemporaryDir dir{scratchBase()};
    EngineState st;
    testsupport::FakeHost view;
    FakeClock clock;
    ClockScope clockScope{clock};
    TransferRun run{st, view};
};

// Each operation failing with an errno the user meets: the code and text of
// the table as they stand, and the line that names the operation, the file
// and the reason. The fake layer moves no data.
TEST_F(ErrorDetailTest, EachOperationsFailureIsNamedWithItsFileAndReason)
{
    enum Op { Create, Write, Read, Close };
    struct Case { Op op; int err; int code; QString detail; };
    const Case cases[] = {
        {Create, ENOSPC, 112, QStringLiteral("Oppretting av %1 mislyktes: disken er full").arg(file(1))},
        {Create, EACCES, 5, QStringLiteral("Oppretting av %1 mislyktes: ingen tilgang").arg(file(1))},
        {Create, EROFS, 19, QStringLiteral("Oppretting av %1 mislyktes: skrivebeskyttet filsystem").arg(file(1))},
        {Create, ENAMETOOLONG, 3, QStringLiteral("Oppretting av %1 mislyktes: navnet er for langt").arg(file(1))},
        {Create, ELOOP, 5, QStringLiteral("Oppretting av %1 mislyktes: er en symbolsk lenke").arg(file(1))},
        {Create, EMFILE, 4,
         QStringLiteral("Oppretting av %1 mislyktes: programmet har for mange åpne filer").arg(file(1))},
        {Write, ENOSPC, 112, QStringLiteral("Skriving til %1 mislyktes: disken er full").arg(file(2))},
        {Write, EDQUOT, 112, QStringLiteral("Skriving til %1 mislyktes: kvoten er brukt opp").arg(file(2))},
        {Write, ENOTCONN, 31, QStringLiteral("Skriving til %1 mislyktes: forbindelsen til serveren er brutt").arg(file(2))},
        {Write, EHOSTDOWN, 53, QStringLiteral("Skriving til %1 mislyktes: serveren svarer ikke").arg(file(2))},
        {Write, EIO, 29, QStringLiteral("Skriving til %1 mislyktes: inn-/utdatafeil").arg(file(2))},
        {Read, EIO, 30, QStringLiteral("Lesing av %1 mislyktes: inn-/utdatafeil").arg(file(2))},
        {Read, ESTALE, 64, QStringLiteral("Lesing av %1 mislyktes: serveren kjenner ikke lenger filen").arg(file(2))},
        {Close, EIO, 29, QStringLiteral("Lukking av %1 mislyktes: inn-/utdatafeil").arg(file(2))},
        {Close, EOPNOTSUPP, 31, QStringLiteral("Lukking av %1 mislyktes: filsystemet støtter ikke operasjonen").arg(file(2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        FileLayerScope layer(/*nullData=*/true);
        const int err = c.err;
        if (c.op == Create)
            fileCalls().beforeOpen = [err](const std::string&, bool create) { return create ? err : 0; };
        else if (c.op == Write)
            fileCalls().beforeWrite = [err] { return err; };
        else if (c.op == Read)
            fileCalls().beforeRead = [err] { return err; };
        else
            fileCalls().beforeClose = [err] { return err; };
        view.clear();
        view.fields = {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("512"), QStringLiteral("1")};
        run.start(prepareTransferRun(view, st));
        expectError(c.code, c.detail);
    }
}

// A file gone before it is read back: its open says so, and the read and
// close of the slot that is not open say why it is not.
TEST_F(ErrorDetailTest, AFileThatIsNotOpenSaysWhyItsOpenFailed)
{
    FileLayerScope layer(/*nullData=*/true);
    fileCalls().beforeOpen = [](const std::string& p, bool create) {
        return !create && p.ends_with("/FIL2") ? ENOENT : 0;
    };
    run.start(prepareTransferRun(view, st));
    expectError(103, QStringLiteral("Lukking av %1 mislyktes: filen er ikke åpen (finnes ikke)").arg(file(2)));
}

// With streams, the first stream's failure is told with its file.
TEST_F(ErrorDetailTest, AStreamsFailureIsNamedToo)
{
    FileLayerScope layer(/*nullData=*/true);
    fileCalls().beforeWrite = [] { return ENOSPC; };
    st.options.streams = 2;
    view.fields = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("512"), QStringLiteral("1")};
    run.start(prepareTransferRun(view, st));
    ASSERT_EQ(view.records.size(), 1u);
    const ResultRecord& r = view.records.front();
    EXPECT_EQ(r.errorCode, 112);
    EXPECT_TRUE(r.errorDetail == QStringLiteral("Skriving til %1 mislyktes: disken er full").arg(file(1))
                || r.errorDetail == QStringLiteral("Skriving til %1 mislyktes: disken er full").arg(file(2)))
        << r.errorDetail.toStdString();
    EXPECT_EQ(view.log.value(2), r.errorDetail);
}

// A test folder that is missing or is not a folder says so, by name, and a
// pipe or a device in its place holds nothing up (the real file layer).
TEST_F(ErrorDetailTest, AFolderThatIsMissingOrIsNotAFolderSaysSo)
{
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QFile(plain).open(QIODevice::WriteOnly));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case { QString target; int code; QString detail; };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing")), 3,
         QStringLiteral("Mappen «%1» finnes ikke").arg(dir.filePath(QStringLiteral("missing")))},
        {dir.filePath(QStringLiteral("missing/deeper")), 3,
         QStringLiteral("Mappen «%1» finnes ikke").arg(dir.filePath(QStringLiteral("missing/deeper")))},
        {plain, 3, QStringLiteral("«%1» er ikke en mappe, men en vanlig fil").arg(plain)},
        {plain + QStringLiteral("/below"), 3, QStringLiteral("«%1» er ikke en mappe, men en vanlig fil").arg(plain)},
        {fifo, 3, QStringLiteral("«%1» er ikke en mappe, men et navngitt rør (FIFO)").arg(fifo)},
        {QStringLiteral("/dev/null"), 3, QStringLiteral("«/dev/null» er ikke en mappe, men en enhet")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        view.clear();
        view.onTarget = [&] { st.TestTarget = c.target; };
        run.start(prepareTransferRun(view, st));
        EXPECT_EQ(view.log.size(), 3);
        expectError(c.code, c.detail);
    }
}

// The detail travels with the record: an old line without it loads empty.
TEST(ErrorDetailField, IsOneFieldBesideTheErrorAndOldLinesLoadWithout)
{
    ResultRecord r;
    r.errorCode = 112;
    r.errorText = QStringLiteral("112");
    r.errorDetail = QStringLiteral("Skriving til «/x/FIL1» mislyktes: disken er full");
    QJsonObject o = recordToJson(r);
    EXPECT_EQ(o.value(QStringLiteral("error")).toString(), QStringLiteral("112"));
    EXPECT_EQ(o.value(QStringLiteral("error_detail")).toString(), r.errorDetail);
    ResultRecord back;
    ASSERT_TRUE(recordFromJson(o, back));
    EXPECT_EQ(back.errorDetail, r.errorDetail);
    EXPECT_TRUE(recordToJson(ResultRecord{}).value(QStringLiteral("error_detail")).isNull());

    o.remove(QStringLiteral("error_detail"));
    o.insert(QStringLiteral("format"), 7);
    ResultRecord old;
    ASSERT_TRUE(recordFromJson(o, old));
    EXPECT_TRUE(old.errorDetail.isEmpty());
    EXPECT_EQ(old.errorCode, 112);
}

}  // namespace
