// SPDX-License-Identifier: MIT
#pragma once
// Read-only answers to the registry keys the program asks the system about.
// There is no registry here: the system stand-in answers the computer name,
// the DNS domain, one interface sub-key per network interface with its IPv4
// address and the printer spool folder; every other key reads as missing.
// Tests install a map of their own.
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };

struct RegValue {
    enum class Kind { Missing, Text, Other };  // Other: not a single text (a list, a number)
    Kind kind = Kind::Missing;
    QString text;
};

class Registry {
public:
    virtual ~Registry() = default;
    virtual bool keyExists(RegRoot root, const QString& key) const = 0;
    virtual RegValue value(RegRoot root, const QString& key, const QString& name) const = 0;
    // Sub-keys of a key, in the order the registry lists them.
    virtual QStringList subKeys(RegRoot root, const QString& key) const = 0;
};

// Answers from the running system (uname, resolv.conf, network interfaces).
class SystemRegistry : public Registry {
public:
    bool keyExists(RegRoot root, const QString& key) const override;
    RegValue value(RegRoot root, const QString& key, const QString& name) const override;
    QStringList subKeys(RegRoot root, const QString& key) const override;
};

// A registry made of a map, for tests. Key names compare without regard to case.
class MapRegistry : public Registry {
public:
    void addKey(RegRoot root, const QString& key);
    void setText(RegRoot root, const QString& key, const QString& name, const QString& text);
    void setOther(RegRoot root, const QString& key, const QString& name);

    bool keyExists(RegRoot root, const QString& key) const override;
    RegValue value(RegRoot root, const QString& key, const QString& name) const override;
    QStringList subKeys(RegRoot root, const QString& key) const override;

private:
    static QString path(RegRoot root, const QString& key);
    QStringList keys_;                 // lower-case paths, in order of addition
    QMap<QString, RegValue> values_;   // lower-case path + "\\" + lower-case name
};

// The registry in use; the system's unless a test installed its own.
const Registry& registry();
// nullptr goes back to the system's. The caller keeps ownership.
void setRegistry(const Registry* r);

// The registry key names the program reads.
namespace regkey {
inline constexpr char kLogon[] = "Network\\Logon";
inline constexpr char kComputerName[] = "System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
inline constexpr char kTcpipParameters[] = "System\\CurrentControlSet\\Services\\TCPIP\\Parameters";
inline constexpr char kInterfaces[] = "System\\CurrentControlSet\\Services\\TCPIP\\Parameters\\Interfaces";
inline constexpr char kPrinters[] = "System\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr char kNotesInstaller[] = "Software\\Lotus\\Notes\\Installer";
}  // namespace regkey

}  // namespace platform
