/*
 * Checks decimal file sizes in both languages: whole kilobytes, up to one decimal for MB and two
 * for GB, with trailing zeros dropped.
 */
#include "core/text/ByteCountFormatter.h"

#include <gtest/gtest.h>

TEST(ByteCountFormatter, FileStyleInPowersOfThousand)
{
    struct Case { qint64 bytes; const char* english; const char* chinese; };
    // 1'260'000 bytes is 1.26 MB and prints 1.3, while 1'234'567'890 is 1.23456789 GB and prints
    // 1.23; 4096 is 4.096 KB and prints 4.
    const Case cases[] = {
        {0, "Zero KB", "零 KB"},
        {1, "1 byte", "1 位元組"},
        {999, "999 bytes", "999 位元組"},
        {1000, "1 KB", "1 KB"},
        {4096, "4 KB", "4 KB"},
        {999'499, "999 KB", "999 KB"},
        {999'500, "1 MB", "1 MB"},       // rounds up into the next unit, never "1000 KB"
        {1'260'000, "1.3 MB", "1.3 MB"},
        {2'000'000, "2 MB", "2 MB"},
        {64'000'000'000, "64 GB", "64 GB"},
        {1'234'567'890, "1.23 GB", "1.23 GB"},
        {2'000'000'000'000, "2 TB", "2 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileByteCount(c.bytes, AppLanguage::english), QString::fromUtf8(c.english)) << c.bytes;
        EXPECT_EQ(formatFileByteCount(c.bytes, AppLanguage::zhHant), QString::fromUtf8(c.chinese)) << c.bytes;
    }
}
