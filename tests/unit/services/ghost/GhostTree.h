/*
 * Gives the leftover tests a real folder tree on disk. Tests fill it by relative path, run the
 * code on root(), then turn the absolute results back into relative ones and print them in a fixed
 * order.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A throw-away folder tree for the leftover-file tests, addressed by relative paths.
class GhostTree {
public:
    GhostTree() { EXPECT_TRUE(m_dir.isValid()); }

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    void file(const QString& relative, qint64 bytes = 0) const
    {
        // Creates missing parent folders, so tests name just the files they need.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write(QByteArray(static_cast<qsizetype>(bytes), 'x'));
    }
    void folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void link(const QString& relative, const QString& target) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        // The target may be missing or lie outside the tree; it is not resolved here.
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }
    // An entry in any form, a dangling link included.
    bool has(const QString& relative) const { return QFileInfo(path(relative)).exists() || QFileInfo(path(relative)).isSymLink(); }

    // The result's paths relative to this root.
    QSet<QString> relative(const QStringList& paths) const
    {
        // A set drops duplicates and order, so tests that care about either check them separately.
        QSet<QString> out;
        for (const auto& p : paths) {
            EXPECT_TRUE(p.startsWith(root() + QLatin1Char('/'))) << p.toStdString();
            out.insert(p.mid(root().size() + 1));
        }
        return out;
    }

private:
    // Deletes the folder with all its contents when the tree goes out of scope.
    QTemporaryDir m_dir;
};

inline std::string describe(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    // A QSet has no fixed order, so sorting makes equal sets give equal text.
    list.sort();
    return list.join(QLatin1String(", ")).toStdString();
}
