/*
 * Answers questions about the machine from plain members that a test sets beforehand or changes
 * midway. Getters and setters alike pass a small lambda to one locking helper, so no member is
 * touched outside the mutex once the object is built.
 */
#pragma once

#include "platform/EngineEnvironment.h"

#include <QSet>

#include <mutex>
#include <type_traits>

namespace platform {

// A machine described by the test: which files are executable, which layers exist.
class FakeEngineEnvironment final : public EngineEnvironment {
public:
    std::optional<QString> resourceFolder() const override { return locked([&] { return m_resourceFolder; }); }
    bool isExecutableFile(const QString& path) const override
    {
        // Paths are matched as written, with no look at the disk.
        return locked([&] { return m_executables.contains(path); });
    }
    bool hasFuseDevice() const override { return locked([&] { return m_fuse; }); }
    bool hasKernelNTFSDriver() const override { return locked([&] { return m_kernelNTFS; }); }
    QString volumesFolder() const override { return locked([&] { return m_volumesFolder; }); }
    unsigned realUserId() const override { return locked([&] { return m_uid; }); }
    unsigned realGroupId() const override { return locked([&] { return m_gid; }); }

    void setResourceFolder(std::optional<QString> folder) { locked([&] { m_resourceFolder = std::move(folder); }); }
    void setExecutables(QSet<QString> paths) { locked([&] { m_executables = std::move(paths); }); }
    void setHasFuseDevice(bool has) { locked([&] { m_fuse = has; }); }
    void setHasKernelNTFSDriver(bool has) { locked([&] { m_kernelNTFS = has; }); }
    void setVolumesFolder(QString folder) { locked([&] { m_volumesFolder = std::move(folder); }); }
    void setIds(unsigned uid, unsigned gid)
    {
        // Both ids change under one lock. A reader still fetches them in two calls, so a change
        // between those calls can pair the old user with the new group.
        locked([&] {
            m_uid = uid;
            m_gid = gid;
        });
    }

private:
    // The getters' lambdas return by value, so the copy is finished before the guard unlocks. For
    // setters the result type is void, which "return f()" also allows. The method is const so that
    // getters can call it; setters may still assign, because their lambdas capture a non-const
    // this.
    template <typename F>
    std::invoke_result_t<F> locked(F f) const
    {
        std::lock_guard lock(m_mutex);
        return f();
    }

    mutable std::mutex m_mutex;
    std::optional<QString> m_resourceFolder;
    QSet<QString> m_executables;
    bool m_fuse = false;
    bool m_kernelNTFS = false;
    QString m_volumesFolder = QStringLiteral("/media/tester");
    unsigned m_uid = 1000;
    unsigned m_gid = 1000;
};

} // namespace platform
