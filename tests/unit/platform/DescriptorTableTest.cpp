#include "platform/DescriptorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The size of this process's descriptor table, as the kernel reports it in the status file
// open at fd (opened before a low limit could keep it from being opened).
long tableSize(int status)
{
    char text[8192] = {};
    const ssize_t n = ::pread(status, text, sizeof text - 1, 0);
    const char* field = n > 0 ? std::strstr(text, "FDSize:") : nullptr;
    return field ? std::strtol(field + 7, nullptr, 10) : -1;
}

int openDescriptors()
{
    int count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder))
            ++count;
        ::closedir(folder);
    }
    return count;
}

struct Case {
    const char* name;
    rlim_t softLimit;
    long leastSize; // what the table must hold afterwards
};

} // namespace

// Each case runs in a child of its own, which has one thread, as main() has when it calls
// this; the table a child is given is no larger than its parent's open descriptors need.
TEST(DescriptorTable, GrowsToTheWantedSizeWithinTheLimitAndLeavesNothingOpen)
{
    const Case cases[] = {
        {"the usual desktop limit", 1024, 1024},
        {"a high limit: no more than the program needs", 1 << 20, 1024},
        {"a low limit: up to the limit", 200, 200},
        {"a limit below the table's first size: nothing to do", 16, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = std::min(c.softLimit, limit.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(10);
            const long inherited = tableSize(status);
            const int before = openDescriptors();
            platform::growDescriptorTable();
            platform::growDescriptorTable(); // a second call changes nothing
            if (openDescriptors() != before)
                ::_exit(11);
            const long size = tableSize(status);
            if (size < c.leastSize)
                ::_exit(12);
            // Never beyond the wanted size, unless the table was larger already.
            ::_exit(size > std::max(1024L, inherited) ? 13 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: limit not set, 11: a descriptor left open, 12: table too small, "
                                             "13: table larger than wanted";
    }
}
