// SPDX-License-Identifier: MIT
#include "log/runcomparison.h"

#include <algorithm>
#include <cmath>

namespace {

// The types that get a percent difference; unlike the history table's right-alignment test, Code
// is not among them.
bool isFigure(const ResultField& f)
{
    return f.type == FieldType::Whole || f.type == FieldType::Count || f.type == FieldType::Real;
}

// p99 columns are recognised by their key's suffix alone.
bool isP99(const ResultField& f) { return QLatin1StringView(f.key).endsWith(QLatin1StringView("_p99_ms")); }

}  // namespace

QList<const ResultField*> comparedFields(const QList<ResultRecord>& runs)
{
    // Columns kept whatever the runs hold; their order comes from tableColumns(), not from this
    // array.
    static const QLatin1StringView kMain[] = {
        QLatin1StringView("start"),          QLatin1StringView("target"),        QLatin1StringView("kb_per_s"),
        QLatin1StringView("write_mb_per_s"), QLatin1StringView("read_mb_per_s"), QLatin1StringView("file_op_seconds"),
    };
    QList<const ResultField*> out;
    for (const ResultField* f : tableColumns()) {
        const QLatin1StringView key(f->key);
        if (std::find(std::begin(kMain), std::end(kMain), key) != std::end(kMain)) {
            out.append(f);
        } else if (isP99(*f)) {
            // Only where one of the runs timed that kind of operation.
            for (const ResultRecord& r : runs)
                if (!cellText(*f, r, QLocale::c()).isEmpty()) {
                    out.append(f);
                    break;
                }
        }
    }
    return out;
}

QString percentDifference(double value, double base, const QLocale& locale)
{
    // A base of 0 or a non-finite figure gives an empty string, and no difference is shown.
    if (base == 0 || !std::isfinite(value) || !std::isfinite(base))
        return {};
    // Divided by the base's magnitude, so the sign follows value minus base even for a negative
    // base. E.g. 11 200 against 9800 gives 14.2857…, shown as 14.3.
    const double percent = (value - base) / std::abs(base) * 100.0;
    // The sign as the number shows it: a difference that rounds to 0 has none.
    const QString number = locale.toString(std::abs(percent), 'f', 1);
    // E.g. -0.04 % formats as 0.0 and so gets no sign.
    const bool zero = number == locale.toString(0.0, 'f', 1);
    const QString sign = zero ? QString() : percent > 0 ? locale.positiveSign() : locale.negativeSign();
    // A no-break space keeps the number and the percent sign together.
    return sign + number + QChar(0x00A0) + locale.percent();
}

RunComparison compareRuns(const QList<ResultRecord>& runs, const QLocale& locale)
{
    RunComparison out;
    const QList<const ResultField*> fields = comparedFields(runs);
    for (const ResultField* f : fields)
        out.headings << f->heading;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const ResultRecord& r = runs.at(i);
        QStringList cells;
        for (const ResultField* f : fields) {
            QString text = cellText(*f, r, locale);
            // The first run is the base; a later run's figure gets a difference only where both
            // runs have text in that column.
            if (i > 0 && isFigure(*f) && !text.isEmpty() && !cellText(*f, runs.first(), locale).isEmpty()) {
                const QString diff =
                    percentDifference(f->get(r).toDouble(), f->get(runs.first()).toDouble(), locale);
                if (!diff.isEmpty())
                    text += QStringLiteral(" (") + diff + u')';
            }
            cells << text;
        }
        out.rows << cells;
    }
    return out;
}
