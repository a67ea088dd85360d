// SPDX-License-Identifier: MIT
#pragma once
// An INI document held in memory: sections in file order, each with its
// lines in order. Section names and keys compare without regard to case.
#include <QByteArray>
#include <QList>
#include <QString>

#include "common/textfile.h"

class IniDocument {
public:

    struct Entry {
        QString key;     // empty for a line without "="
        QString value;   // the whole line when it has no "="
        bool hasEquals = true;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    void clear();
    // Reads the text of a file; any bytes are accepted.
    void parse(const QByteArray& bytes);
    // The whole document as a file: CR LF lines, in the encoding it was read in.
    QByteArray serialize() const;

    // The value of key in section; `found` tells a missing key.
    QString read(const QString& section, const QString& key, bool* found = nullptr) const;
    void write(const QString& section, const QString& key, const QString& value);

    const QList<Section>& sections() const { return sections_; }
    common::TextEncoding encoding() const { return encoding_; }

private:
    QList<Section> sections_;
    common::TextEncoding encoding_ = common::TextEncoding::Ansi;
};
