// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/registry.h"

namespace {

// Sets or clears variables for the scope of the object.
class EnvScope {
public:
    // The name pointer is kept until destruction, so it must outlive the scope; string literals
    // do. A null value unsets the variable rather than setting it empty.
    void set(const char* name, const char* value)
    {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvScope()
    {
        // Restoring runs in reverse. When a name was set more than once, its first saved entry,
        // the value from before the scope, is restored last and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

// The expected order of choice is: APPDATA, then XDG_DATA_HOME, then HOME plus "/.local/share".
// TEMP comes before TMPDIR, then "/tmp". USERNAME comes before USER, and USERPROFILE before HOME.
// With both WINDIR and SystemRoot unset, each gives "/etc".
TEST(Environment, VariableWhenSetOtherwiseFallBack)
{
    EnvScope env;
    env.set("APPDATA", nullptr);
    env.set("XDG_DATA_HOME", "/xdg");
    env.set("HOME", "/home/ola");
    EXPECT_EQ(platform::envAppData(), "/xdg");
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::envAppData(), "/home/ola/.local/share");
    env.set("APPDATA", "/ad");
    EXPECT_EQ(platform::envAppData(), "/ad");

    env.set("TEMP", nullptr);
    env.set("TMPDIR", "/tmpdir");
    EXPECT_EQ(platform::envTemp(), "/tmpdir");
    env.set("TMPDIR", nullptr);
    EXPECT_EQ(platform::envTemp(), "/tmp");
    env.set("TEMP", "");
    EXPECT_EQ(platform::envTemp(), "");  // set but empty is taken as it is

    env.set("USERNAME", nullptr);
    env.set("USER", "kari");
    EXPECT_EQ(platform::envUserName(), "kari");
    env.set("USERPROFILE", nullptr);
    EXPECT_EQ(platform::envUserProfile(), "/home/ola");

    env.set("WINDIR", nullptr);
    env.set("SystemRoot", nullptr);
    EXPECT_EQ(platform::envWinDir(), "/etc");
    EXPECT_EQ(platform::envSystemRoot(), "/etc");
    env.set("WINDIR", "/win");
    EXPECT_EQ(platform::envWinDir(), "/win");
}

TEST(Registry, MapRegistryAndInstall)
{
    // Key paths and value names match regardless of case ("a\\b", "V"). `subKeys` returns the
    // names in lower case.
    platform::MapRegistry m;
    m.setText(platform::RegRoot::LocalMachine, "A\\B", "v", "x");
    m.setOther(platform::RegRoot::LocalMachine, "A\\B\\C", "list");
    m.addKey(platform::RegRoot::LocalMachine, "A\\B\\D");
    EXPECT_TRUE(m.keyExists(platform::RegRoot::LocalMachine, "a\\b"));
    EXPECT_FALSE(m.keyExists(platform::RegRoot::CurrentUser, "A\\B"));
    EXPECT_EQ(m.value(platform::RegRoot::LocalMachine, "A\\B", "V").text, "x");
    EXPECT_EQ(m.value(platform::RegRoot::LocalMachine, "A\\B\\C", "list").kind, platform::RegValue::Kind::Other);
    // A value name that is not there gives kind Missing rather than an empty text.
    EXPECT_EQ(m.value(platform::RegRoot::LocalMachine, "A\\B", "none").kind, platform::RegValue::Kind::Missing);
    EXPECT_EQ(m.subKeys(platform::RegRoot::LocalMachine, "A\\B"), (QStringList{"c", "d"}));
    platform::setRegistry(&m);
    EXPECT_EQ(&platform::registry(), &m);
    // After null is set, `registry()` no longer returns the map.
    platform::setRegistry(nullptr);
    EXPECT_NE(&platform::registry(), &m);
}

TEST(Registry, SystemAnswersOnlyItsKeys)
{
    const platform::SystemRegistry sys;
    using platform::RegRoot;
    // On this system the logon key is expected to be absent and the installer value Missing. The
    // computer name must not be empty, and every interface subkey must hold an IPAddress as text
    // with three dots.
    EXPECT_FALSE(sys.keyExists(RegRoot::LocalMachine, platform::regkey::kLogon));
    EXPECT_EQ(sys.value(RegRoot::CurrentUser, platform::regkey::kNotesInstaller, "DATADIR").kind,
              platform::RegValue::Kind::Missing);
    EXPECT_FALSE(sys.value(RegRoot::LocalMachine, platform::regkey::kComputerName, "ComputerName").text.isEmpty());
    for (const QString& sub : sys.subKeys(RegRoot::LocalMachine, platform::regkey::kInterfaces)) {
        const auto v = sys.value(RegRoot::LocalMachine, QString(platform::regkey::kInterfaces) + "\\" + sub, "IPAddress");
        EXPECT_EQ(v.kind, platform::RegValue::Kind::Text);
        EXPECT_EQ(v.text.count('.'), 3) << v.text.toStdString();
    }
}

}  // namespace
