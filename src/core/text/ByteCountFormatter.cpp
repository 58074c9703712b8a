/*
 * Formats a byte count by splitting off the sign, treating zero and counts below 1000 separately,
 * and dividing larger ones by 1000 until the rounded value fits its unit. The language affects
 * only the zero and small counts.
 */
#include "core/text/ByteCountFormatter.h"

#include <QLocale>

#include <array>
#include <cmath>


namespace {

QString trimmedNumber(double value, int decimals)
{
    QString text = QLocale::c().toString(value, 'f', decimals);
    // Zeros are cut only after a decimal point: "100" stays whole, while "1.50" becomes "1.5" and
    // "2.0" becomes "2".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString formatFileByteCount(qint64 bytes, AppLanguage language)
{
    const bool chinese = language == AppLanguage::zhHant;
    if (bytes == 0)
        return chinese ? QStringLiteral("零 KB") : QStringLiteral("Zero KB");

    const bool negative = bytes < 0;
    // Converted to double first, since negating the lowest qint64 would overflow.
    const double magnitude = std::fabs(static_cast<double>(bytes));
    const QString sign = negative ? QStringLiteral("-") : QString();

    if (magnitude < 1000) {
        const auto count = static_cast<qint64>(magnitude);
        if (chinese)
            return sign + QString::number(count) + QStringLiteral(" 位元組");
        return sign + QString::number(count) + (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }

    static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array<int, 6> decimals{0, 1, 2, 2, 2, 2};
    std::size_t unit = 0;
    double value = magnitude / 1000.0;
    // Move up a unit when rounding would print 1000 of the current one.
    while (unit + 1 < units.size()) {
        const double scale = std::pow(10.0, decimals[unit]);
        // 999500 bytes is 999.5 KB, which rounds to 1000, so it moves up a unit and prints as "1
        // MB".
        if (std::round(value * scale) / scale < 1000.0)
            break;
        value /= 1000.0;
        ++unit;
    }
    return sign + trimmedNumber(value, decimals[unit]) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

