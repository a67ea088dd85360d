// SPDX-License-Identifier: MIT
#include "common/inidocument.h"

namespace {

// Blanks and control characters off both ends.
QString trimmedLow(QStringView s)
{
    // Any character at or below 0x20 counts as blank, so tabs, CR and NUL go as well: "\t key \r"
    // gives "key".
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b).toString();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value must stay on its line.
QString oneLine(QString s)
{
    // Turns CR and LF into blanks so that a written key or value cannot start a new line or
    // section when the file is parsed again: "a\nb" is stored as "a b".
    for (QChar& c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return s;
}

}  // namespace

void IniDocument::clear()
{
    // The encoding goes back to Ansi as well, so a cleared document that is then written is
    // serialized as Ansi.
    sections_.clear();
    encoding_ = common::TextEncoding::Ansi;
}

void IniDocument::parse(const QByteArray& bytes)
{
    clear();
    common::DecodedText decoded = common::decodeText(bytes);
    encoding_ = decoded.encoding;
    // A UTF-16 file cut short after an odd byte: that lone byte is dropped
    // rather than read as a replacement character, so that writing the file
    // back does not add a character nobody typed.
    const bool utf16 =
        encoding_ == common::TextEncoding::Utf16LE || encoding_ == common::TextEncoding::Utf16BE;
    if (utf16 && bytes.size() % 2 != 0 && decoded.text.endsWith(QChar::ReplacementCharacter))
        decoded.text.chop(1);

    // Lines before the first section header belong to no section; they are dropped and do not come
    // back when the document is written.
    qsizetype current = -1;  // index of the section being read
    for (const QString& raw : common::splitLines(decoded.text)) {
        const QString line = trimmedLow(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // "[]" makes a section with an empty name, while a lone "[" is not a header.
        if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append(Section{trimmedLow(QStringView(line).mid(1, line.size() - 2)), {}});
            current = sections_.size() - 1;
            continue;
        }
        if (current < 0)
            continue;
        // The line is split at the first "=", so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            sections_[current].entries.append(Entry{trimmedLow(QStringView(line).left(eq)),
                                          trimmedLow(QStringView(line).mid(eq + 1)), true});
        else
            sections_[current].entries.append(Entry{QString(), line, false});
    }
}

QByteArray IniDocument::serialize() const
{
    QString text;
    for (const Section& s : sections_) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries) {
            if (e.hasEquals)
                text += e.key + QLatin1Char('=') + e.value;
            else
                text += e.value;
            text += QLatin1String("\r\n");
        }
        // Each section is followed by a blank line; a document with no sections encodes an empty
        // text.
        text += QLatin1String("\r\n");
    }
    return common::encodeText(text, encoding_);
}

QString IniDocument::read(const QString& section, const QString& key, bool* found) const
{
    // A missing key and an empty value both return an empty text; only `found` tells them apart.
    if (found)
        *found = false;
    for (const Section& s : sections_) {
        if (!sameName(s.name, section))
            continue;
        for (const Entry& e : s.entries) {
            if (e.hasEquals && sameName(e.key, key)) {
                if (found)
                    *found = true;
                return e.value;
            }
        }
        return {};  // the first section of that name is the one that counts
    }
    return {};
}

void IniDocument::write(const QString& section, const QString& key, const QString& value)
{
    const QString k = oneLine(key);
    const QString v = oneLine(value);
    for (Section& s : sections_) {
        if (!sameName(s.name, section))
            continue;
        for (Entry& e : s.entries) {
            // A matching key also takes the spelling of `k`, so writing "Key" over "KEY" changes
            // its case in the file.
            if (e.hasEquals && sameName(e.key, k)) {
                e.key = k;
                e.value = v;
                return;
            }
        }
        // A new key goes at the end of the first section of that name, after any lines without
        // "=".
        s.entries.append(Entry{k, v, true});
        return;
    }
    sections_.append(Section{oneLine(section), {Entry{k, v, true}}});
}
