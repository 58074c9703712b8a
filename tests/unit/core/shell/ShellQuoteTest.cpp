/*
 * Checks shell quoting by passing quoted values through /bin/sh and comparing the output, and by
 * pinning the exact quoted text where its form matters.
 */
#include "core/shell/ShellQuote.h"
#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

// Whatever the value, a real shell must hand it back byte for byte.
TEST(ShellQuote, RealShellGetsTheValueBack)
{
    const QString values[] = {QString(), QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("a b\tc"),
                              QStringLiteral("$(touch /tmp/x) `id` ;|&"), QStringLiteral("''\\'"),
                              QStringLiteral("中文 「名」"), QStringLiteral("-n")};
    for (const auto& value : values) {
        // printf %s adds no newline, so the output can be compared with the value directly.
        const auto result = platform::ProcessRunner::shared()->run(
            {.program = QStringLiteral("/bin/sh"),
             .arguments = {QStringLiteral("-c"), QStringLiteral("printf %s ") + shellQuote(value)},
             .captureOutput = true});
        EXPECT_EQ(QString::fromUtf8(result.standardOutput), value) << value.toStdString();
    }
    // The quote is closed, an escaped apostrophe is added, and the quote is opened again.
    EXPECT_EQ(shellQuote(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
}

TEST(ShellQuote, SingleLineDropsNulAndLineBreaks)
{
    const QString withBreaks = QStringLiteral("a\nb\rc") + QChar(0) + QStringLiteral("d");
    // Both line breaks become spaces, while the NUL vanishes and joins "c" to "d".
    EXPECT_EQ(shellQuoteSingleLine(withBreaks), QStringLiteral("'a b cd'"));
}
