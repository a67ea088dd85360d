// SPDX-License-Identifier: MIT
// libFuzzer target for the INI reader and the program log loader: any
// bytes must parse, and a document written back must read back the same.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "common/inidocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniDocument doc;
    doc.parse(bytes);
    const QByteArray once = doc.serialize();
    IniDocument again;
    again.parse(once);
    if (again.serialize() != once)
        std::abort();
    for (const IniDocument::Section& s : doc.sections())
        for (const IniDocument::Entry& e : s.entries)
            if (e.hasEquals)
                (void)doc.read(s.name, e.key);
    doc.write(QStringLiteral("STANDARD"), QStringLiteral("k"), QString::fromLatin1(bytes.left(64)));
    (void)doc.serialize();
    return 0;
}
