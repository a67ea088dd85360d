// SPDX-License-Identifier: MIT
#include "commonfixture.h"

using platform::RegRoot;
namespace key = platform::regkey;

namespace {

class Queries : public CommonTest {};

// The first UserName call fixes the result, so a later UserOverride is ignored until the reset
// helper runs.
TEST_F(Queries, UserNameChoiceIsMadeOnceAndUpperCase)
{
    systemQueries().UserOverride = "ola";
    EXPECT_EQ(UserName(), "OLA");
    systemQueries().UserOverride = "kari";
    EXPECT_EQ(UserName(), "OLA");
}

TEST_F(Queries, UserNameFallsBack)
{
    // The environment name is upper-cased, non-ASCII letters included. With USERNAME empty and no
    // registry value the result is BRUKER; once the Logon key holds Username, that value is used
    // and upper-cased. Each step needs the reset because the choice is cached.
    qputenv("USERNAME", "bjørn");
    EXPECT_EQ(UserName(), "BJØRN");
    resetSystemQueriesForTests();
    qputenv("USERNAME", "");
    EXPECT_EQ(UserName(), "BRUKER");
    resetSystemQueriesForTests();
    reg.setText(RegRoot::LocalMachine, key::kLogon, "Username", "per");
    EXPECT_EQ(LogonUserName(), "per");
    EXPECT_EQ(UserName(), "PER");
}

TEST_F(Queries, IpAddress)
{
    EXPECT_EQ(IpAddress(), "");  // no domain: registry not searched
    reg.setText(RegRoot::LocalMachine, key::kTcpipParameters, "DhcpDomain", "firma.no");
    EXPECT_EQ(DomainName(), "firma.no");
    EXPECT_EQ(IpAddress(), "0.0.0.0");
    const QString ifs = key::kInterfaces;
    reg.setText(RegRoot::LocalMachine, ifs + "\\a", "DhcpIPAddress", "0.0.0.0");
    reg.setOther(RegRoot::LocalMachine, ifs + "\\a", "IPAddress");
    reg.setText(RegRoot::LocalMachine, ifs + "\\b", "DhcpIPAddress", "");
    reg.setText(RegRoot::LocalMachine, ifs + "\\b", "IPAddress", "10.0.0.5");
    reg.setText(RegRoot::LocalMachine, ifs + "\\c", "DhcpIPAddress", "10.0.0.9");
    EXPECT_EQ(IpAddress(), "10.0.0.5");
    systemQueries().IpOverride = "--debug";
    EXPECT_EQ(IpAddress(), "--debug");
}

TEST_F(Queries, LoginLine)
{
    reg.setText(RegRoot::LocalMachine, key::kComputerName, "ComputerName", "PC1");
    // With both Domain and DhcpDomain set, the node name uses Domain: PC1.firma.no.
    reg.setText(RegRoot::LocalMachine, key::kTcpipParameters, "Domain", "firma.no");
    reg.setText(RegRoot::LocalMachine, key::kTcpipParameters, "DhcpDomain", "other.no");
    systemQueries().IpOverride = "1.2.3.4";
    programLog().LogEnabled = true;
    LoginLine();
    EXPECT_EQ(logTexts(), QStringList{"LOGIN: ola  node: PC1.firma.no IP:1.2.3.4"});
}

TEST_F(Queries, HostsFolder)
{
    // HostsFolder gives WINDIR itself while the system32/drivers/etc subfolder is missing, gives
    // that subfolder once it exists, and gives "/etc" when WINDIR is unset.
    const QString win = tmp.filePath("win");
    qputenv("WINDIR", win.toLocal8Bit());
    EXPECT_EQ(HostsFolder(), win);
    QDir().mkpath(win + "/system32/drivers/etc");
    EXPECT_EQ(HostsFolder(), win + "/system32/drivers/etc");
    qunsetenv("WINDIR");
    EXPECT_EQ(HostsFolder(), "/etc");
}

TEST_F(Queries, MissingKeysReadEmpty)
{
    // Registry values that were never set read as empty strings, and the version text still
    // carries its labels.
    EXPECT_EQ(SpoolFolder(), "");
    EXPECT_EQ(NotesDataFolder(), "");
    EXPECT_EQ(ComputerName(), "");
    EXPECT_TRUE(WindowsVersionText().contains(" Version: "));
    EXPECT_TRUE(WindowsVersionText().contains(" Build: "));
}

}  // namespace
