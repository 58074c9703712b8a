/*
 * Checks that settings written to a JSON file come back with their types, and that an unusable
 * file counts as empty without being touched. Both tests write through one store object and read
 * through a fresh one on the same path, so the values have to travel through the file and not
 * through memory.
 */
#include "platform/linux/JsonFileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(JsonFileUserDefaults, TypesSurviveARestart)
{
    QTemporaryDir dir;
    // The "nested" folder does not exist yet, so the store has to create it.
    const QString path = dir.filePath(QStringLiteral("nested/defaults.json"));
    // The length is spelled out because the data starts with a zero byte: 2 bytes and the 5
    // letters of "grant" make 7.
    const QVariantMap dictionary{{QStringLiteral("/media/u/USB"), QByteArray("\x00\x01grant", 7)},
                                 {QStringLiteral("n"), 3}};
    {
        platform::JsonFileUserDefaults d(path);
        d.setObject(QStringLiteral("bool"), false);
        d.setObject(QStringLiteral("int"), 42);
        d.setObject(QStringLiteral("double"), 1.5);
        d.setObject(QStringLiteral("string"), QStringLiteral("zh-Hant"));
        d.setObject(QStringLiteral("array"), QVariantList{QStringLiteral("uuid:1"), QStringLiteral("vol:A|9")});
        d.setObject(QStringLiteral("dict"), dictionary);
        d.setObject(QStringLiteral("bytes"), QByteArray("\xff\x00", 2));
        d.setObject(QStringLiteral("gone"), true);
        d.removeObject(QStringLiteral("gone"));
    }
    // The first store is gone by now, so this one starts from what was saved.
    platform::JsonFileUserDefaults d(path);
    EXPECT_EQ(d.object(QStringLiteral("bool")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(d.object(QStringLiteral("bool")).toBool());
    EXPECT_EQ(d.object(QStringLiteral("int")).toLongLong(), 42);
    // Only "not a bool" is required, since the exact integer type may change on the way through
    // JSON.
    EXPECT_NE(d.object(QStringLiteral("int")).typeId(), QMetaType::Bool);
    EXPECT_EQ(d.object(QStringLiteral("double")).toDouble(), 1.5);
    EXPECT_EQ(d.object(QStringLiteral("string")).typeId(), QMetaType::QString);
    EXPECT_EQ(d.object(QStringLiteral("array")).typeId(), QMetaType::QVariantList);
    EXPECT_EQ(d.object(QStringLiteral("array")).toList().size(), 2);
    const auto dict = d.object(QStringLiteral("dict")).toMap();
    // JSON has no type for raw bytes, so this shows that they are told apart from strings, even
    // inside a dictionary.
    EXPECT_EQ(dict.value(QStringLiteral("/media/u/USB")).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(dict.value(QStringLiteral("/media/u/USB")).toByteArray(), QByteArray("\x00\x01grant", 7));
    EXPECT_EQ(d.object(QStringLiteral("bytes")).toByteArray(), QByteArray("\xff\x00", 2));
    EXPECT_FALSE(d.object(QStringLiteral("gone")).isValid());
    EXPECT_FALSE(d.object(QStringLiteral("never")).isValid());
}

TEST(JsonFileUserDefaults, BadFilesReadAsEmptyAndStayUntilAWrite)
{
    // In turn: no content, an object cut off before its closing brace, valid JSON that is an array
    // and not an object, and ten bytes of binary.
    const QByteArray bad[] = {QByteArray(), QByteArray("{\"bf.language\": \"en\""), QByteArray("[1,2]"),
                              QByteArray("\x00\xff garbage", 10)};
    for (const auto& content : bad) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(path, content);
        platform::JsonFileUserDefaults d(path);
        EXPECT_FALSE(d.object(QStringLiteral("bf.language")).isValid());
        EXPECT_EQ(readFile(path), content) << "reading must not rewrite the file";
        // The first write replaces the unusable content, which the fresh store then proves by
        // reading the value back.
        d.setObject(QStringLiteral("bf.language"), QStringLiteral("en"));
        platform::JsonFileUserDefaults again(path);
        EXPECT_EQ(again.object(QStringLiteral("bf.language")).toString(), QStringLiteral("en"));
        // QSaveFile leaves no temporary file beside the settings.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("defaults.json")});
    }
}
