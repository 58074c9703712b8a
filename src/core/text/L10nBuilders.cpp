/*
 * Builds the texts that carry values. Sentences with names, sizes or counts go through fill(),
 * which replaces named placeholders, while the speed texts go through cFormat(), which rounds as
 * printf does. The language selects the template before the values are inserted, so a translation
 * can place named values in its own order.
 */
#include "core/text/L10n.h"

#include "core/text/Pick.h"

#include <QStringView>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Puts each value in place of its "{name}" in one pass, so a value that itself contains braces
// (a volume or application name can) is inserted unchanged and never expanded again.
QString fill(QStringView templ, std::initializer_list<std::pair<QStringView, QString>> values)
{
    QString out;
    // The 32 is only a guess at the inserted length; longer values make the string grow again.
    out.reserve(templ.size() + 32);
    qsizetype i = 0;
    while (i < templ.size()) {
        if (templ[i] == u'{') {
            // Without a closing brace indexOf() gives -1, which fails the next test, so a lone "{"
            // is copied as text.
            const qsizetype close = templ.indexOf(u'}', i + 1);
            if (close > i) {
                const QStringView name = templ.sliced(i + 1, close - i - 1);
                const auto* found = std::find_if(values.begin(), values.end(),
                                                 [name](const auto& value) { return value.first == name; });
                // An unknown name is no error: its brace is copied and the scan goes on with the
                // next character, so "{x}" appears unchanged.
                if (found != values.end()) {
                    out += found->second;
                    // In "{free} free" with the value "2 GB", i jumps from 0 to 6, just past the
                    // brace, and the result is "2 GB free".
                    i = close + 1;
                    continue;
                }
            }
        }
        out += templ[i];
        ++i;
    }
    return out;
}

// The speeds are rounded by the C library on purpose: its "%.0f" sends an exact half to the
// even neighbour (2.5 -> "2"), which Qt's own number formatting does not promise, and it
// prints no grouping or locale-specific characters.
[[gnu::format(printf, 1, 2)]] QString cFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    // One vsnprintf pass uses up a va_list, so the measuring pass takes args and the writing pass
    // takes this copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative length reports a formatting error and leads to an empty string.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0U, '\0');
    // The size passed includes the terminating null, which lands on the string's own terminator;
    // without the + 1 the last character would be lost.
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    // The length above counts bytes, not characters. The text is decoded from UTF-8 only here, as
    // a whole, which the Chinese templates need.
    return QString::fromStdString(text);
}

} // namespace

QString L10n::storageSummary(const QString& used, const QString& total, const QString& free) const
{
    // The names in both templates must match the value list exactly; a misspelt one would show up
    // in the text with its braces.
    return fill(pick(lang, QStringLiteral("{used} used of {total} ({free} available)"),
                     QStringLiteral("已使用 {used} / 共 {total}（可用 {free}）")),
                {{u"used", used}, {u"total", total}, {u"free", free}});
}

QString L10n::blockerAlertTitle(const QString& appName) const
{
    return fill(pick(lang, QStringLiteral("Cannot Eject: In use by \"{appName}\""),
                     QStringLiteral("無法立即退出：正被「{appName}」佔用中")),
                {{u"appName", appName}});
}

QString L10n::blockerAlertDesc(qint32 pid, const QString& path) const
{
    return fill(pick(lang, QStringLiteral("Process PID {pid} has open files on \"{path}\". Force releasing it will "
                                    "safely close the handle and eject."),
                     QStringLiteral("程序 PID {pid} 正在存取「{path}」，直接拔除可能導致檔案損毀。")),
                {{u"pid", QString::number(pid)}, {u"path", path}});
}

QString L10n::ghostFilesFoundBadge(qint64 count, const QString& size) const
{
    if (count == 0)
        return pick(lang, QStringLiteral("No Ghost Files"), QStringLiteral("無隱藏垃圾檔"));
    return fill(pick(lang, QStringLiteral("{count} Mac ghost files ({size})"),
                     QStringLiteral("發現 {count} 個 Mac 隱藏垃圾檔 ({size})")),
                {{u"count", QString::number(count)}, {u"size", size}});
}

QString L10n::speedResultSummary(double read, double write) const
{
    const bool english = lang == AppLanguage::english;
    // In English, speeds of 120.4 and 88.6 give "Read 120 MB/s · Write 89 MB/s", and a write speed
    // of 0 gives "Read 120 MB/s (Read-Only)".
    if (write > 0)
        return english ? cFormat("Read %.0f MB/s · Write %.0f MB/s", read, write)
                       : cFormat("讀取 %.0f MB/s · 寫入 %.0f MB/s", read, write);
    return english ? cFormat("Read %.0f MB/s (Read-Only)", read) : cFormat("讀取 %.0f MB/s（唯讀模式）", read);
}

QString L10n::formatRedWarningTitle(const QString& name) const
{
    return fill(pick(lang, QStringLiteral("Warning: Formatting will permanently erase ALL data on \"{name}\"!"),
                     QStringLiteral("警告：格式化將永久清空「{name}」上的所有資料！")),
                {{u"name", name}});
}

QString L10n::formatRedWarningDesc(const QString& usedSize) const
{
    return fill(pick(lang, QStringLiteral("All {usedSize} of files currently on this drive will be permanently "
                                    "destroyed and cannot be recovered."),
                     QStringLiteral("此硬碟目前存放的 {usedSize} 檔案與資料夾將被徹底抹除且無法復原，"
                                    "請務必確認已備份重要資料。")),
                {{u"usedSize", usedSize}});
}

QString L10n::popoverGhostCount(qint64 count) const
{
    // Zero has no wording of its own here, unlike in ghostFilesFoundBadge(): it reads "0 leftover
    // files".
    return fill(pick(lang, QStringLiteral("{count} leftover files"), QStringLiteral("{count} 個殘留檔")),
                {{u"count", QString::number(count)}});
}

QString L10n::popoverRemaining(const QString& free) const
{
    return fill(pick(lang, QStringLiteral("{free} free"), QStringLiteral("剩餘 {free}")), {{u"free", free}});
}

QString L10n::popoverSpeedShort(double read, double write) const
{
    const bool english = lang == AppLanguage::english;
    // The test looks at the speed before rounding, so 100 and 0.3 give "R 100 / W 0 MB/s" and not
    // the read-only form.
    if (write > 0)
        return english ? cFormat("R %.0f / W %.0f MB/s", read, write) : cFormat("讀 %.0f / 寫 %.0f MB/s", read, write);
    return english ? cFormat("R %.0f MB/s", read) : cFormat("讀 %.0f MB/s", read);
}

QString L10n::ejectPromptTitle(qint64 count) const
{
    return fill(pick(lang, QStringLiteral("Remove {count} leftover files before ejecting"),
                     QStringLiteral("退出前將清除 {count} 個殘留檔")),
                {{u"count", QString::number(count)}});
}

QString L10n::ghostPreviewMore(qint64 count) const
{
    // The count is the number of entries left out, not the total: 12 gives "12 more not shown".
    return fill(pick(lang, QStringLiteral("{count} more not shown"), QStringLiteral("另有 {count} 個未列出")),
                {{u"count", QString::number(count)}});
}
