// SPDX-License-Identifier: MIT
#include "engine/resultfields.h"

#include <QJsonDocument>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/figures.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"
#include "platform/regional.h"

namespace {

// Used wherever a double goes out to JSON, so a NaN or infinite figure is written as 0 and not as
// null.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// "2024-05-01T12:00:00.123+02:00": the wall-clock time where the run was
// made and its offset from UTC. A time read back from the file keeps the
// offset it was written with.
QString isoLocalTime(const QDateTime& t)
{
    // Qt gives the offset in seconds; adding it to the UTC time gives a time whose date and clock
    // read as the wall clock where the run was made, without going through this machine's time
    // zone. At +7200 s, 10:00 UTC becomes 12:00 and the suffix "+02:00".
    const int offset = t.offsetFromUtc();
    const QDateTime wall = t.toUTC().addSecs(offset);
    // The sign is taken from the offset itself and the digits from its absolute value, so −9000 s
    // gives 150 minutes and "-02:30".
    const int minutes = std::abs(offset) / 60;
    return wall.date().toString(Qt::ISODate) + u'T' + wall.time().toString(Qt::ISODateWithMs) +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Accepts only a JSON number that is whole and inside the int32 range: 3.0 is taken, while 3.5, a
// string or 2^31 is refused. `out` is written only on success.
bool wholeFrom(const QJsonValue& v, int32_t& out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(d);
    return true;
}

// How each type goes to and from its JSON value.
template <FieldType T>
struct Codec;

template <>
struct Codec<FieldType::Text> {
    // A name as pathText() shows it: its odd bytes as \xNN, a backslash
    // doubled. Reading it back to the name is recordFromJson's, which
    // knows what the line's format did with a backslash.
    static QJsonValue to(const QString& v) { return platform::pathText(v); }
    // Any string is taken as it stands, the empty one too. Undoing pathText's escapes is left to
    // recordFromJson.
    static bool from(const QJsonValue& j, QString& v)
    {
        if (!j.isString())
            return false;
        v = j.toString();
        return true;
    }
};

template <>
struct Codec<FieldType::OptText> {
    // An empty text goes out as null, and null comes back as an empty text, so the two round-trip
    // into each other.
    static QJsonValue to(const QString& v) { return v.isEmpty() ? QJsonValue() : QJsonValue(v); }
    static bool from(const QJsonValue& j, QString& v)
    {
        if (j.isNull()) {
            v.clear();
            return true;
        }
        return Codec<FieldType::Text>::from(j, v);
    }
};

template <>
struct Codec<FieldType::Whole> {
    static QJsonValue to(int32_t v) { return v; }
    static bool from(const QJsonValue& j, int32_t& v) { return wholeFrom(j, v); }
};

template <>
struct Codec<FieldType::Count> {
    // Up to 2^53 every whole number is exact as a double, which is how `to` writes a count; the
    // reader refuses anything larger and anything negative or fractional.
    static constexpr double kMax = 9007199254740992.0;  // 2^53
    static QJsonValue to(int64_t v) { return static_cast<double>(v); }
    static bool from(const QJsonValue& j, int64_t& v)
    {
        if (!j.isDouble())
            return false;
        const double d = j.toDouble();
        if (d != std::floor(d) || d < 0 || d > kMax)
            return false;
        v = static_cast<int64_t>(d);
        return true;
    }
};

template <>
struct Codec<FieldType::Code> {
    // 0 means "no error" and is written as null; any other code is written as a number. The reader
    // turns null back into 0 and checks any other value with wholeFrom.
    static QJsonValue to(int v) { return v != 0 ? QJsonValue(v) : QJsonValue(); }
    static bool from(const QJsonValue& j, int& v)
    {
        if (j.isNull()) {
            v = 0;
            return true;
        }
        int32_t w = 0;
        if (!wholeFrom(j, w))
            return false;
        v = w;
        return true;
    }
};

template <>
struct Codec<FieldType::Real> {
    // JSON has no NaN or infinity; Qt would write null, which no reader
    // takes as a number.
    static QJsonValue to(double v) { return finiteOrZero(v); }
    // Any JSON number is taken. Null and strings are refused, so a figure has to be present as a
    // number.
    static bool from(const QJsonValue& j, double& v)
    {
        if (!j.isDouble())
            return false;
        v = j.toDouble();
        return true;
    }
};

template <>
struct Codec<FieldType::YesNo> {
    static QJsonValue to(bool v) { return v; }
    // Only a real JSON boolean is taken; 0, 1 or "true" are refused.
    static bool from(const QJsonValue& j, bool& v)
    {
        if (!j.isBool())
            return false;
        v = j.toBool();
        return true;
    }
};

template <>
struct Codec<FieldType::Time> {
    // An invalid time goes out as null and comes back as an invalid QDateTime.
    static QJsonValue to(const QDateTime& v) { return v.isValid() ? QJsonValue(isoLocalTime(v)) : QJsonValue(); }
    static bool from(const QJsonValue& j, QDateTime& v)
    {
        if (j.isNull()) {
            v = {};
            return true;
        }
        if (!j.isString())
            return false;
        // Kept with the offset it has: converting every row to the local
        // time zone would cost more than the rest of reading it.
        const QDateTime t = QDateTime::fromString(j.toString(), Qt::ISODateWithMs);
        // A string that does not parse as ISO 8601 makes the whole field fail.
        if (!t.isValid())
            return false;
        v = t;
        return true;
    }
};

// The latency figures: one object per kind that was timed, the times in
// microseconds under the names fio's users know ("p99.9_us" as fio's
// "99.900000" percentile), kinds without operations left out.
template <>
struct Codec<FieldType::Object> {
    static constexpr const char* kCount = "count";
    static constexpr const char* kRate = "ops_per_s";
    // Each key is paired with its member, so that writing and reading walk the same table and
    // cannot disagree on which key holds which percentile.
    struct Time {
        const char* key;
        double LatencyFigures::*member;
    };
    static constexpr Time kTimes[] = {{"p50_us", &LatencyFigures::p50},    {"p90_us", &LatencyFigures::p90},
                                      {"p99_us", &LatencyFigures::p99},    {"p99.9_us", &LatencyFigures::p999},
                                      {"max_us", &LatencyFigures::max}};
    static QJsonValue to(const RunLatency& v)
    {
        QJsonObject o;
        // The kinds are written under the keys that latencyKey gives. A kind with a count of 0
        // gets no object at all.
        for (int k = 0; k < kLatencyKinds; ++k) {
            const LatencyFigures& f = v.kinds[static_cast<std::size_t>(k)];
            if (f.count == 0)
                continue;
            QJsonObject kind;
            kind.insert(QLatin1StringView(kCount), static_cast<qint64>(f.count));
            for (const Time& t : kTimes)
                kind.insert(QLatin1StringView(t.key), finiteOrZero(f.*t.member));
            kind.insert(QLatin1StringView(kRate), finiteOrZero(f.opsPerSecond));
            o.insert(QLatin1StringView(latencyKey(static_cast<LatencyKind>(k))), kind);
        }
        return o;
    }
    // Builds into a fresh RunLatency and assigns `v` only at the end, so a bad value leaves the
    // record as it was. A kind that is absent keeps all-zero figures.
    static bool from(const QJsonValue& j, RunLatency& v)
    {
        if (!j.isObject())
            return false;
        RunLatency out;
        const QJsonObject o = j.toObject();
        for (int k = 0; k < kLatencyKinds; ++k) {
            const QJsonValue kv = o.value(QLatin1StringView(latencyKey(static_cast<LatencyKind>(k))));
            if (kv.isUndefined())
                continue;
            if (!kv.isObject())
                return false;
            const QJsonObject kind = kv.toObject();
            LatencyFigures& f = out.kinds[static_cast<std::size_t>(k)];
            const QJsonValue count = kind.value(QLatin1StringView(kCount));
            // A kind that is present needs a count that is a whole, non-negative number; 2.5 or −1
            // makes the whole object fail.
            if (!count.isDouble() || count.toDouble() < 0 || count.toDouble() != std::floor(count.toDouble()))
                return false;
            f.count = static_cast<int64_t>(count.toDouble());
            // Every time key and the rate key has to be present as a number. A missing key reads
            // as undefined, which the Real codec refuses.
            for (const Time& t : kTimes)
                if (!Codec<FieldType::Real>::from(kind.value(QLatin1StringView(t.key)), f.*t.member))
                    return false;
            if (!Codec<FieldType::Real>::from(kind.value(QLatin1StringView(kRate)), f.opsPerSecond))
                return false;
        }
        v = out;
        return true;
    }
};

// A row of the table for the member that `Member` (a lambda from a record
// to a reference to the member) names.
template <FieldType T, typename Member>
ResultField field(const char* key, Member, int since = 1)
{
    // `since` is the first format number that holds the key; recordFromJson lets the key be absent
    // only in rows written with an older format.
    ResultField f{key, T, since, nullptr, nullptr};
    // `Member` is a lambda with no captures, so `Member{}` can be built anew inside these
    // function-like lambdas. The accessors take a non-const record, hence the const_cast; `get`
    // only reads through it.
    f.get = [](const ResultRecord& r) { return Codec<T>::to(Member{}(const_cast<ResultRecord&>(r))); };
    f.set = [](ResultRecord& r, const QJsonValue& v) {
        auto value = Member{}(r);  // a copy: the record is unchanged on failure
        if (!Codec<T>::from(v, value))
            return false;
        // The decoded value is stored only after a successful decode.
        Member{}(r) = value;
        return true;
    };
    return f;
}

// `at` is the place in the history table (tableColumns takes only fields with a column of 0 or
// more). `places` is the number of decimals cellText gives a Real.
ResultField column(ResultField f, const QString& heading, int at, int places = 0)
{
    f.heading = heading;
    f.column = at;
    f.places = places;
    return f;
}

// A non-empty caption is what puts the field among the figures of figureFields. `text` renders it,
// and `onTerminal` tells whether it also belongs in the terminal's text.
ResultField figure(ResultField f, const QString& caption, const char* widget, bool onTerminal,
                   QString (*text)(const ResultRecord&, const QLocale&, FigureStyle))
{
    f.figure = caption;
    f.figureWidget = widget;
    f.onTerminal = onTerminal;
    f.figureText = text;
    return f;
}

QString decimal(const QLocale& locale, double v, int places) { return locale.toString(v, 'f', places); }

// A figure of "Tilfeldig tilgang", `at` from the top; the same text on its
// tab and in the runner's.
ResultField accessFigure(ResultField f, const QString& caption, int at,
                         QString (*text)(const ResultRecord&, const QLocale&, FigureStyle))
{
    // A figure of the access run shows no widget of its own and always counts as on the terminal.
    // figureFields(Access) orders these figures by `at`.
    f = figure(f, caption, nullptr, true, text);
    f.figureRun = FigureRun::Access;
    f.figureAt = at;
    return f;
}

// The p99 of one kind in milliseconds, a column of its own for the history
// table and the exports (the whole figures are in "latency").
template <LatencyKind K>
ResultField p99Field(const char* key, const QString& heading, int at)
{
    // The record keeps p99 in µs, and this field writes it in ms: 1250 µs goes out as 1.25. `set`
    // multiplies by 1000 to turn it back.
    ResultField f{key, FieldType::Real, 4, nullptr, nullptr};
    f.get = [](const ResultRecord& r) { return QJsonValue(finiteOrZero(r.latency[K].p99 / 1000.0)); };
    f.set = [](ResultRecord& r, const QJsonValue& v) {
        double ms = 0;
        if (!Codec<FieldType::Real>::from(v, ms))
            return false;
        // The "latency" field later in the list sets the same p99 again, so in a row that has
        // both, its value is the one that lasts.
        r.latency[K].p99 = ms * 1000.0;
        return true;
    };
    // Empty where the kind was not timed (blocks without the option, older rows).
    f.cell = [](const ResultRecord& r, const QLocale& locale) {
        // A kind that was not timed has a count of 0 and an empty cell, not "0.000".
        return r.latency[K].count > 0 ? decimal(locale, r.latency[K].p99 / 1000.0, 3) : QString();
    };
    return column(f, heading, at, 3);
}

// The three known method values get readable names; any other value is shown as stored.
QString readMethodCell(const ResultRecord& r, const QLocale&)
{
    if (r.readMethod == kMethodDirect)
        return QStringLiteral("O_DIRECT");
    if (r.readMethod == kMethodDroppedPages)
        return QStringLiteral("tømt hurtigbuffer");
    if (r.readMethod == kMethodPageCache)
        return QStringLiteral("hurtigbuffer");
    return r.readMethod;
}

QString writeFigure(const ResultRecord& r, const QLocale& locale, FigureStyle style)
{
    // On screen, O_DIRECT takes precedence over the fsync note, and a run that has neither gets no
    // suffix. The terminal style never gets a suffix.
    QString text = rateTexts(r.writeMBs, locale).joined(style);
    if (style == FigureStyle::Screen && r.directWrite)
        text += QStringLiteral("   (O_DIRECT)");
    else if (style == FigureStyle::Screen && r.options.uncached)
        text += QStringLiteral("   (med fsync)");
    return text;
}

QString readFigure(const ResultRecord& r, const QLocale& locale, FigureStyle style)
{
    // Without read-back there is no rate to show; the screen and the terminal each get their own
    // wording.
    if (!r.readBack)
        return style == FigureStyle::Screen ? QStringLiteral("ikke lest tilbake")
                                            : QStringLiteral("ikke målt (uten tilbakelesing)");
    QString text = rateTexts(r.readMBs, locale).joined(style);
    if (style == FigureStyle::Screen && r.directRead)
        text += QStringLiteral("   (O_DIRECT)");
    else if (style == FigureStyle::Screen && r.options.uncached)
        text += QStringLiteral("   (hurtigbuffer tømt)");
    return text;
}

// "16 384 blokker, ingen feil"; a failed run shows no figures.
QString verifiedFigure(const ResultRecord& r, const QLocale& locale, FigureStyle style)
{
    // On the terminal an empty text means that no line is printed.
    if (!r.options.verify)
        return style == FigureStyle::Screen ? QStringLiteral("nei") : QString();  // not a line of the runner's
    if (!r.readBack)
        return QStringLiteral("nei (uten tilbakelesing)");
    // The singular is used only for exactly 1, so 0 gives "0 blokker".
    return locale.toString(static_cast<qlonglong>(r.verifiedBlocks))
           + (r.verifiedBlocks == 1 ? QStringLiteral(" blokk") : QStringLiteral(" blokker"))
           + QStringLiteral(", ingen feil");
}

QString fileOpsFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    return decimal(locale, r.fileOpSeconds, 3) + QStringLiteral(" s");
}

QString rateFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    // The KB/s value goes through QString::number, so unlike the seconds it gets no locale
    // grouping or decimal sign.
    return QString::number(r.rateKBs) + QStringLiteral(" KB/s på ") + decimal(locale, r.totalSeconds, 3)
           + QStringLiteral(" s");
}

// With a stall, the longest wait and its step after the longest step.
QString longestStepFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    // The stall part is added only when some wait was measured; its %2 is the step named in
    // stallStep.
    QString text = decimal(locale, r.longestStepMs, 1) + QStringLiteral(" ms");
    if (r.longestStallSeconds > 0)
        text += QStringLiteral("; ventet %1 s på svar (%2)").arg(decimal(locale, r.longestStallSeconds, 1), r.stallStep);
    return text;
}

// "tilfeldig Q32T1", "sekvensiell Q8T1"; empty for the block transfer run.
QString patternCell(const ResultRecord& r, const QLocale&)
{
    if (r.pattern.isEmpty())
        return {};
    // "random" and "sequential" are translated; any other pattern is shown as it is stored. Random
    // at depth 32 with one thread gives "tilfeldig Q32T1".
    const QString kind = r.pattern == QLatin1String("random") ? QStringLiteral("tilfeldig")
                         : r.pattern == QLatin1String("sequential") ? QStringLiteral("sekvensiell")
                                                                    : r.pattern;
    return kind + QStringLiteral(" Q%1T%2").arg(r.access.queueDepth).arg(r.access.threads);
}

// The IOPS of a run of random access, empty for the others.
template <double AccessFigures::*Member>
QString iopsCell(const ResultRecord& r, const QLocale& locale)
{
    // Whole IOPS in the locale's format. The cell is empty where no pattern is set, as in the
    // block transfer run.
    return r.pattern.isEmpty() ? QString() : locale.toString(r.access.*Member, 'f', 0);
}

// "4, 10,2–12,5 MB/s" on the tab, "4 (tregeste 10,2 MB/s, raskeste
// 12,5 MB/s)" in the runner's text, which has no line for one stream.
QString streamsFigure(const ResultRecord& r, const QLocale& locale, FigureStyle style)
{
    // One stream or none: the screen shows only the count, while the terminal gets an empty text
    // and so prints no line.
    const QString count = QString::number(r.options.streams);
    if (r.options.streams <= 1)
        return style == FigureStyle::Screen ? count : QString();
    if (style == FigureStyle::Screen)
        return count + QStringLiteral(", ") + decimal(locale, r.streamSlowestMBs, 1) + u'–'
               + decimal(locale, r.streamFastestMBs, 1) + QStringLiteral(" MB/s");
    return count + QStringLiteral(" (tregeste ") + rateTexts(r.streamSlowestMBs, locale).megabytes
           + QStringLiteral(", raskeste ") + rateTexts(r.streamFastestMBs, locale).megabytes + u')';
}

// "3" where several clients made the run together; nothing to say, and no
// line, for a run of one.
QString clientsFigure(const ResultRecord& r, const QLocale&, FigureStyle)
{
    return r.clients > 1 ? QString::number(r.clients) : QString();
}

// "share": what the target is on, an empty object where it was not looked
// up (rows from before it was kept). Empty members are left out.
struct ShareKey {
    const char* key;
    QString platform::ShareContext::*member;
};
// The one table behind both shareToJson and shareFromJson, so the text keys match in both
// directions. Note "export" holds exportName and "mount_options" holds speedOptions.
constexpr ShareKey kShareTexts[] = {
    {"client", &platform::ShareContext::client},
    {"server", &platform::ShareContext::server},
    {"export", &platform::ShareContext::exportName},
    {"protocol", &platform::ShareContext::protocol},
    {"protocol_version", &platform::ShareContext::protocolVersion},
    {"cache_mode", &platform::ShareContext::cacheMode},
    {"mount_options", &platform::ShareContext::speedOptions},
    {"interface", &platform::ShareContext::interfaceName},
    {"note", &platform::ShareContext::note},
};

// A share that was never looked up is written as an empty object. Empty texts are left out, and
// link speed and MTU only appear when above 0.
QJsonValue shareToJson(const ResultRecord& r)
{
    const platform::ShareContext& c = r.share;
    QJsonObject o;
    if (!c.known())
        return o;
    for (const ShareKey& k : kShareTexts)
        if (!(c.*k.member).isEmpty())
            o.insert(QLatin1StringView(k.key), c.*k.member);
    if (c.linkMbits > 0)
        o.insert(QLatin1StringView("link_mbit_per_s"), c.linkMbits);
    if (c.mtu > 0)
        o.insert(QLatin1StringView("mtu"), c.mtu);
    return o;
}

// Assigns r.share only at the end, so a bad object leaves the record unchanged. An empty object
// resets the share to its default, "not looked up".
bool shareFromJson(ResultRecord& r, const QJsonValue& v)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    if (o.isEmpty()) {
        r.share = {};
        return true;
    }
    platform::ShareContext c;
    for (const ShareKey& k : kShareTexts) {
        const QJsonValue t = o.value(QLatin1StringView(k.key));
        if (t.isUndefined())
            continue;
        // A present text key has to be a string; a number or null makes the whole object fail.
        if (!t.isString())
            return false;
        c.*k.member = t.toString();
    }
    // The two numbers share one check: present means whole and between 1 and 1e9, so 0, 2.5 or a
    // string is refused.
    for (auto [key, member] : {std::pair{"link_mbit_per_s", &platform::ShareContext::linkMbits},
                               std::pair{"mtu", &platform::ShareContext::mtu}}) {
        const QJsonValue n = o.value(QLatin1StringView(key));
        if (n.isUndefined())
            continue;
        if (!n.isDouble() || n.toDouble() < 1 || n.toDouble() > 1e9 || n.toDouble() != std::floor(n.toDouble()))
            return false;
        c.*member = static_cast<int>(n.toDouble());
    }
    // A non-empty object without a client is refused, so every share read back has one.
    if (c.client.isEmpty())
        return false;
    r.share = c;
    return true;
}

// "cifs //nas/Deling", "smbnetfs nas/Deling", "lokal".
QString shareCell(const ResultRecord& r, const QLocale&)
{
    // A server and an export are joined with one slash: "nas" and "Deling" give "nas/Deling",
    // while "nas" and "/srv" give "nas/srv" with no double slash. With no server or export, only
    // the client is shown.
    const platform::ShareContext& c = r.share;
    if (!c.known())
        return {};
    if (c.isLocal())
        return QStringLiteral("lokal");
    QString where = c.server;
    if (!c.exportName.isEmpty())
        where += (c.exportName.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + c.exportName;
    return where.isEmpty() ? c.client : c.client + QLatin1Char(' ') + where;
}

// "cifs nas/Deling, smb 3.1.1, cache=strict, eth0 1 Gbit/s MTU 1500" and
// the note on a line of its own; nothing to say on the terminal for a local folder.
QString shareFigure(const ResultRecord& r, const QLocale& locale, FigureStyle style)
{
    // A local folder shows as "lokal" on screen only; an unknown share shows nothing in either
    // style.
    const platform::ShareContext& c = r.share;
    if (!c.known() || (c.isLocal() && style == FigureStyle::Terminal))
        return {};
    if (c.isLocal())
        return QStringLiteral("lokal");
    // The parts after the place are each added only when their text is set. Link speed and MTU are
    // added only beside an interface name.
    QStringList parts{shareCell(r, locale)};
    if (!c.protocol.isEmpty())
        parts << (c.protocolVersion.isEmpty() ? c.protocol : c.protocol + QLatin1Char(' ') + c.protocolVersion);
    if (!c.cacheMode.isEmpty())
        parts << QStringLiteral("cache=") + c.cacheMode;
    if (!c.speedOptions.isEmpty())
        parts << c.speedOptions;
    if (!c.interfaceName.isEmpty()) {
        QString link = c.interfaceName;
        if (c.linkMbits > 0)
            link += QLatin1Char(' ') + platform::linkSpeedText(c.linkMbits);
        if (c.mtu > 0)
            link += QStringLiteral(" MTU ") + QString::number(c.mtu);
        parts << link;
    }
    QString text = parts.join(QStringLiteral(", "));
    if (!c.note.isEmpty())
        text += QStringLiteral(". ") + c.note;
    return text;
}

QString timeCell(const ResultRecord& r, const QLocale&)
{
    // A row without a valid start time gets an empty cell.
    return r.start.isValid() ? platform::dateTimeText(platform::toDateTime(r.start)) : QString();
}

// Without read-back nothing was read: an empty cell, not a rate of 0.
QString readCell(const ResultRecord& r, const QLocale& locale)
{
    return r.readBack ? decimal(locale, r.readMBs, 2) : QString();
}

QString errorCell(const ResultRecord& r, const QLocale&)
{
    // Without a code the text is shown as it is, possibly empty. Code 5 with the text "I/O" gives
    // "I/O (feilkode 5)", and code 5 with no text gives "Feilkode 5".
    if (r.errorCode == 0)
        return r.errorText;
    return r.errorText.isEmpty() ? QStringLiteral("Feilkode %1").arg(r.errorCode)
                                 : QStringLiteral("%1 (feilkode %2)").arg(r.errorText).arg(r.errorCode);
}

// "12,5 µs", "1 250 µs", "12,50 ms": a time of "Tilfeldig tilgang".
QString accessMicroseconds(const QLocale& locale, double us)
{
    // From 10 000 µs the time is given in ms with two decimals. From 1000 µs it is whole µs, and
    // below that µs with one decimal.
    if (us >= 10000)
        return locale.toString(us / 1000, 'f', 2) + QStringLiteral(" ms");
    return locale.toString(us, 'f', us >= 1000 ? 0 : 1) + QStringLiteral(" µs");
}

// "4 012 IOPS   16,4 MB/s" of a direction, "ikke målt" without operations.
template <LatencyKind K>
QString accessRateFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    // An empty pattern gives no line at all; a pattern with no operations in this direction gives
    // "ikke målt".
    if (r.pattern.isEmpty())
        return {};
    if (r.latency[K].count == 0)
        return QStringLiteral("ikke målt");
    // K is fixed at compile time, so each instantiation reads either the read figures or the write
    // figures, never both.
    const bool reads = K == LatencyKind::Read;
    return locale.toString(reads ? r.access.readIops : r.access.writeIops, 'f', 0) + QStringLiteral(" IOPS   ")
           + locale.toString(reads ? r.readMBs : r.writeMBs, 'f', 1) + QStringLiteral(" MB/s");
}

// "p50 250 µs · p99 1,25 ms · p99,9 …  · maks …" of a direction; no line
// without operations.
template <LatencyKind K>
QString accessLatencyFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    const LatencyFigures& f = r.latency[K];
    if (r.pattern.isEmpty() || f.count == 0)
        return {};
    // The "p99.9" label uses the locale's decimal sign, so it matches how the numbers beside it
    // are written.
    return QStringLiteral("p50 ") + accessMicroseconds(locale, f.p50) + QStringLiteral(" · p99 ")
           + accessMicroseconds(locale, f.p99) + QStringLiteral(" · p99") + locale.decimalPoint()
           + QStringLiteral("9 ") + accessMicroseconds(locale, f.p999) + QStringLiteral(" · maks ")
           + accessMicroseconds(locale, f.max);
}

// "8 000 IOPS på 10,000 s".
QString accessTotalFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    if (r.pattern.isEmpty())
        return {};
    // The IOPS come from the record's accessIops(), and the seconds use three decimals.
    return locale.toString(r.accessIops(), 'f', 0) + QStringLiteral(" IOPS på ") + decimal(locale, r.totalSeconds, 3)
           + QStringLiteral(" s");
}

// "io_uring, kødybde 32 per tråd, O_DIRECT", "8 tråder med pread/pwrite,
// gjennom hurtigbufferen".
QString accessEngineFigure(const ResultRecord& r, const QLocale&, FigureStyle)
{
    if (r.pattern.isEmpty())
        return {};
    // The thread count shown is threads times syncPerFile(). Any engine other than "threads" is
    // described as io_uring with its queue depth.
    QString way = r.access.engine == QLatin1String("threads")
                      ? QStringLiteral("%1 tråder med pread/pwrite").arg(r.access.threads * r.access.syncPerFile())
                      : QStringLiteral("io_uring, kødybde %1 per tråd").arg(r.access.queueDepth);
    // The run counts as direct when either the read method or the write method is "o_direct".
    const bool direct = r.readMethod == QLatin1String("o_direct") || r.writeMethod == QLatin1String("o_direct");
    way += direct ? QStringLiteral(", O_DIRECT") : QStringLiteral(", gjennom hurtigbufferen");
    return way;
}

QString accessCpuFigure(const ResultRecord& r, const QLocale& locale, FigureStyle)
{
    return r.pattern.isEmpty() ? QString() : accessMicroseconds(locale, r.access.cpuMicrosPerOp);
}

QString accessSeedFigure(const ResultRecord& r, const QLocale&, FigureStyle)
{
    return r.pattern.isEmpty() ? QString() : QString::number(r.access.seed);
}

QList<ResultField> makeFields()
{
    using F = FieldType;
    using R = ResultRecord;
    // List order matters. recordFromJson sets the fields in this order, the transfer figures keep
    // it (with kb_per_s moved to the end), and tableColumns keeps it among equal column numbers.
    // The third argument of field is the format number the key first appears in.
    QList<ResultField> fields = {
        column(field<F::Text>("target", [](R& r) -> auto& { return r.target; }), QStringLiteral("Mål"), 1),
        column(field<F::Text>("file_system", [](R& r) -> auto& { return r.fileSystem; }), QStringLiteral("Filsystem"),
               2),
        column(field<F::Whole>("files", [](R& r) -> auto& { return r.config.FileCount; }), QStringLiteral("Filer"), 3),
        column(field<F::Whole>("blocks", [](R& r) -> auto& { return r.config.BlocksPerFile; }),
               QStringLiteral("Blokker"), 4),
        column(field<F::Whole>("block_size", [](R& r) -> auto& { return r.config.BlockBytes; }),
               QStringLiteral("Blokk"), 5),
        column(field<F::Whole>("rounds", [](R& r) -> auto& { return r.config.RepeatCount; }),
               QStringLiteral("Runder"), 6),
        column(field<F::YesNo>("read_back", [](R& r) -> auto& { return r.readBack; }), QStringLiteral("Les"), 7),
        column(field<F::YesNo>("random_data", [](R& r) -> auto& { return r.options.randomData; }),
               QStringLiteral("Tilfeldig"), 8),
        column(field<F::YesNo>("uncached", [](R& r) -> auto& { return r.options.uncached; }),
               QStringLiteral("Uten hurtigbuffer"), 9),
        figure(column(field<F::Whole>("kb_per_s", [](R& r) -> auto& { return r.rateKBs; }), QStringLiteral("KB/s"),
                      10),
               QStringLiteral("Hele kjøringen"), "rateValue", false, rateFigure),
        figure(column(field<F::Real>("write_mb_per_s", [](R& r) -> auto& { return r.writeMBs; }),
                      QStringLiteral("Skriving MB/s"), 11, 2),
               QStringLiteral("Skriving"), "writeValue", true, writeFigure),
        figure(column(field<F::Real>("read_mb_per_s", [](R& r) -> auto& { return r.readMBs; }),
                      QStringLiteral("Lesing MB/s"), 12, 2),
               QStringLiteral("Lesing"), "readValue", true, readFigure),
        figure(column(field<F::Real>("file_op_seconds", [](R& r) -> auto& { return r.fileOpSeconds; }),
                      QStringLiteral("Filoperasjoner s"), 13, 3),
               QStringLiteral("Filoperasjoner"), "fileOpsValue", true, fileOpsFigure),
        column(field<F::YesNo>("verify", [](R& r) -> auto& { return r.options.verify; }, 3),
               QStringLiteral("Kontrollert"), 15),
        figure(field<F::Count>("verified_blocks", [](R& r) -> auto& { return r.verifiedBlocks; }, 3),
               QStringLiteral("Kontrollert"), "verifiedValue", true, verifiedFigure),
        accessFigure(field<F::Real>("total_seconds", [](R& r) -> auto& { return r.totalSeconds; }),
                     QStringLiteral("I alt"), 5, accessTotalFigure),
        // What the rates are made of, so that any unit can be had from them.
        field<F::Count>("bytes_written", [](R& r) -> auto& { return r.bytesWritten; }, 2),
        field<F::Real>("write_seconds", [](R& r) -> auto& { return r.writeSeconds; }, 2),
        field<F::Count>("bytes_read", [](R& r) -> auto& { return r.bytesRead; }, 2),
        field<F::Real>("read_seconds", [](R& r) -> auto& { return r.readSeconds; }, 2),
        figure(column(field<F::Real>("longest_step_ms", [](R& r) -> auto& { return r.longestStepMs; }, 2),
                      QStringLiteral("Lengste steg ms"), 14, 1),
               QStringLiteral("Lengste steg"), "longestStepValue", true,
               longestStepFigure),
        figure(column(field<F::Whole>("streams", [](R& r) -> auto& { return r.options.streams; }, 6),
                      QStringLiteral("Strømmer"), 13),
               QStringLiteral("Strømmer"), "streamsValue", true, streamsFigure),
        field<F::Real>("stream_slowest_mb_per_s", [](R& r) -> auto& { return r.streamSlowestMBs; }, 6),
        field<F::Real>("stream_fastest_mb_per_s", [](R& r) -> auto& { return r.streamFastestMBs; }, 6),
        figure(column(field<F::Whole>("clients", [](R& r) -> auto& { return r.clients; }, 7),
                      QStringLiteral("Klienter"), 13),
               QStringLiteral("Klienter"), "clientsValue", true, clientsFigure),
        field<F::Real>("longest_stall_s", [](R& r) -> auto& { return r.longestStallSeconds; }, 4),
        field<F::OptText>("stall_step", [](R& r) -> auto& { return r.stallStep; }, 4),
        field<F::YesNo>("block_latency", [](R& r) -> auto& { return r.options.blockLatency; }, 4),
        field<F::YesNo>("direct", [](R& r) -> auto& { return r.options.direct; }, 5),
        field<F::OptText>("write_method", [](R& r) -> auto& { return r.writeMethod; }, 5),
        column(field<F::OptText>("read_method", [](R& r) -> auto& { return r.readMethod; }, 5),
               QStringLiteral("Lesemetode"), 9),
        // Before "latency", which sets the same p99 from its microseconds.
        p99Field<LatencyKind::Create>("create_p99_ms", QStringLiteral("Opprett p99 ms"), 15),
        p99Field<LatencyKind::Open>("open_p99_ms", QStringLiteral("Åpne p99 ms"), 16),
        p99Field<LatencyKind::Close>("close_p99_ms", QStringLiteral("Lukk p99 ms"), 17),
        p99Field<LatencyKind::Delete>("delete_p99_ms", QStringLiteral("Slett p99 ms"), 18),
        accessFigure(p99Field<LatencyKind::Write>("write_p99_ms", QStringLiteral("Skriv blokk p99 ms"), 19),
                     QStringLiteral("Ventetid skriving"), 4, accessLatencyFigure<LatencyKind::Write>),
        accessFigure(p99Field<LatencyKind::Read>("read_p99_ms", QStringLiteral("Les blokk p99 ms"), 20),
                     QStringLiteral("Ventetid lesing"), 2, accessLatencyFigure<LatencyKind::Read>),
        field<F::Object>("latency", [](R& r) -> auto& { return r.latency; }, 4),
        // "Tilfeldig tilgang".
        column(field<F::OptText>("pattern", [](R& r) -> auto& { return r.pattern; }, 6), QStringLiteral("Mønster"), 21),
        field<F::Count>("file_bytes", [](R& r) -> auto& { return r.access.fileBytes; }, 6),
        field<F::Whole>("read_percent", [](R& r) -> auto& { return r.access.readPercent; }, 6),
        field<F::Whole>("threads", [](R& r) -> auto& { return r.access.threads; }, 6),
        field<F::Whole>("queue_depth", [](R& r) -> auto& { return r.access.queueDepth; }, 6),
        accessFigure(field<F::OptText>("io_engine", [](R& r) -> auto& { return r.access.engine; }, 6),
                     QStringLiteral("Utført med"), 6, accessEngineFigure),
        accessFigure(field<F::Count>("seed", [](R& r) -> auto& { return r.access.seed; }, 6), QStringLiteral("Frø"),
                     8, accessSeedFigure),
        field<F::Count>("ops", [](R& r) -> auto& { return r.access.ops; }, 6),
        accessFigure(column(field<F::Real>("read_iops", [](R& r) -> auto& { return r.access.readIops; }, 6),
                            QStringLiteral("Les IOPS"), 22),
                     QStringLiteral("Lesing"), 1, accessRateFigure<LatencyKind::Read>),
        accessFigure(column(field<F::Real>("write_iops", [](R& r) -> auto& { return r.access.writeIops; }, 6),
                            QStringLiteral("Skriv IOPS"), 23),
                     QStringLiteral("Skriving"), 3, accessRateFigure<LatencyKind::Write>),
        accessFigure(field<F::Real>("cpu_us_per_op", [](R& r) -> auto& { return r.access.cpuMicrosPerOp; }, 6),
                     QStringLiteral("CPU per operasjon"), 7, accessCpuFigure),
        figure(column(ResultField{"share", F::Object, 8, shareToJson, shareFromJson}, QStringLiteral("Deling"), 24),
               QStringLiteral("Deling"), nullptr, true, shareFigure),
        column(field<F::Time>("start", [](R& r) -> auto& { return r.start; }), QStringLiteral("Tid"), 0),
        field<F::Code>("error_code", [](R& r) -> auto& { return r.errorCode; }),
        column(field<F::OptText>("error", [](R& r) -> auto& { return r.errorText; }), QStringLiteral("Feil"), 99),
        field<F::OptText>("error_detail", [](R& r) -> auto& { return r.errorDetail; }, 8),
    };
    // Some fields get their cell text by key here; p99Field sets its own cell. A field with no
    // cell function falls back on cellText's default for its type.
    for (ResultField& f : fields) {
        const QLatin1StringView key(f.key);
        if (key == QLatin1StringView("start"))
            f.cell = timeCell;
        else if (key == QLatin1StringView("read_mb_per_s"))
            f.cell = readCell;
        else if (key == QLatin1StringView("error"))
            f.cell = errorCell;
        else if (key == QLatin1StringView("read_method"))
            f.cell = readMethodCell;
        else if (key == QLatin1StringView("pattern"))
            f.cell = patternCell;
        else if (key == QLatin1StringView("share"))
            f.cell = shareCell;
        else if (key == QLatin1StringView("read_iops"))
            f.cell = iopsCell<&AccessFigures::readIops>;
        else if (key == QLatin1StringView("write_iops"))
            f.cell = iopsCell<&AccessFigures::writeIops>;
    }
    return fields;
}

// Gives the machine-style text of a value: numbers with locale grouping, YesNo as "true"/"false",
// an object as compact JSON.
QString plainText(const ResultField& f, const QJsonValue& v, const QLocale& locale)
{
    switch (f.type) {
    case FieldType::Text:
    case FieldType::OptText:
    case FieldType::Time:
        return v.toString();
    case FieldType::Whole:
    case FieldType::Count:
    case FieldType::Code:
        // A Code of 0 is written as null, so here it gives an empty text, not "0". Other values
        // pass through a double into a qlonglong.
        return v.isNull() ? QString() : locale.toString(static_cast<qlonglong>(v.toDouble()));
    case FieldType::Real:
        return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case FieldType::YesNo:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    // Reached only for a type outside the enum.
    return {};
}

}  // namespace

const QList<ResultField>& resultFields()
{
    // Built once, on first use. The list never changes afterwards, so the pointers that
    // tableColumns and figureFields keep into it stay valid.
    static const QList<ResultField> fields = makeFields();
    return fields;
}

const QList<const ResultField*>& tableColumns()
{
    static const QList<const ResultField*> columns = [] {
        QList<const ResultField*> out;
        for (const ResultField& f : resultFields())
            if (f.column >= 0)
                out.append(&f);
        // stable_sort keeps list order among equal column numbers, such as file_op_seconds,
        // streams and clients at 13, or verify and create_p99_ms at 15.
        std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->column < b->column; });
        return out;
    }();
    return columns;
}

const QList<const ResultField*>& figureFields()
{
    return figureFields(FigureRun::Transfer);
}

const QList<const ResultField*>& figureFields(FigureRun run)
{
    // Sorted by figureAt: read rate 1, read latency 2, write rate 3, write latency 4, total 5,
    // engine 6, CPU 7, seed 8.
    static const QList<const ResultField*> access = [] {
        QList<const ResultField*> out;
        for (const ResultField& f : resultFields())
            if (!f.figure.isEmpty() && f.figureRun == FigureRun::Access)
                out.append(&f);
        std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->figureAt < b->figureAt; });
        return out;
    }();
    if (run == FigureRun::Access)
        return access;
    // Top to bottom: the split figures first, the whole run last.
    static const QList<const ResultField*> figures = [] {
        QList<const ResultField*> out;
        const ResultField* whole = nullptr;
        for (const ResultField& f : resultFields()) {
            if (f.figure.isEmpty() || f.figureRun != FigureRun::Transfer)
                continue;
            // The whole-run rate is held back and appended after the loop, so it comes last
            // whatever its place in the list.
            if (QLatin1StringView(f.key) == QLatin1StringView("kb_per_s"))
                whole = &f;
            else
                out.append(&f);
        }
        if (whole)
            out.append(whole);
        return out;
    }();
    return figures;
}

QJsonObject recordToJson(const ResultRecord& r)
{
    QJsonObject o;
    // Every row carries its format number, so a reader knows which keys it is allowed to miss.
    o.insert(QStringLiteral("format"), kResultFormat);
    for (const ResultField& f : resultFields())
        o.insert(QLatin1StringView(f.key), f.get(r));
    return o;
}

bool recordFromJson(const QJsonObject& o, ResultRecord& out)
{
    // A row without "format" counts as format 1, so every key with a since above 1 may then be
    // missing.
    int32_t format = 1;
    const QJsonValue given = o.value(QStringLiteral("format"));
    // A format that is present has to be a whole number of at least 1.
    if (!given.isUndefined() && (!wholeFrom(given, format) || format < 1))
        return false;
    ResultRecord r;
    for (const ResultField& f : resultFields()) {
        const QJsonValue v = o.value(QLatin1StringView(f.key));
        // In a format-3 row, a missing "streams" key (since 6) keeps its default, while a missing
        // "longest_step_ms" key (since 2) fails the whole row.
        if (v.isUndefined()) {
            if (f.since > format)
                continue;  // written before the field existed: its default
            return false;  // an absent key is undefined, not null
        }
        // A string under a Text key is first turned back from pathText's escapes into the name. A
        // non-string falls through to f.set below, which refuses it.
        if (f.type == FieldType::Text && v.isString()) {
            // The name the text shows; before format 8 a backslash was
            // written as it is.
            const platform::Backslashes b =
                format >= 8 ? platform::Backslashes::Doubled : platform::Backslashes::Plain;
            if (!f.set(r, platform::pathFromText(v.toString(), b)))
                return false;
            continue;
        }
        if (!f.set(r, v))
            return false;
    }
    // completed is not stored; it is taken from the error code, so any row with a code counts as
    // not completed.
    r.completed = r.errorCode == 0;
    // `out` is changed only when every field was read.
    out = std::move(r);
    return true;
}

QString shareDescription(const ResultRecord& record)
{
    // Uses the user's locale and the terminal style, so it is empty for a local folder or an
    // unknown share.
    return shareFigure(record, platform::userLocale(), FigureStyle::Terminal);
}

QString fieldText(const ResultField& field, const ResultRecord& record, const QLocale& locale)
{
    return plainText(field, field.get(record), locale);
}

QString cellText(const ResultField& field, const ResultRecord& record, const QLocale& locale)
{
    // A field's own cell function comes first. Otherwise YesNo gives "Ja"/"Nei", Real gets the
    // field's `places` decimals, and the rest is plainText.
    if (field.cell)
        return field.cell(record, locale);
    const QJsonValue v = field.get(record);
    switch (field.type) {
    case FieldType::YesNo:
        return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nei");
    case FieldType::Real:
        return decimal(locale, v.toDouble(), field.places);
    default:
        return plainText(field, v, locale);
    }
}

QString RateTexts::joined(FigureStyle style) const
{
    // The screen puts the two rates side by side, three spaces apart; the terminal puts the
    // megabits in brackets after the megabytes.
    return style == FigureStyle::Screen ? megabytes + QStringLiteral("   ") + megabits
                                        : megabytes + QStringLiteral(" (") + megabits + u')';
}

RateTexts rateTexts(double megabytesPerSecond, const QLocale& locale)
{
    // Both rates get one decimal, the megabits being converted from the megabytes by
    // megabitsFromMegabytes.
    return {decimal(locale, megabytesPerSecond, 1) + QStringLiteral(" MB/s"),
            decimal(locale, megabitsFromMegabytes(megabytesPerSecond), 1) + QStringLiteral(" Mbit/s")};
}
