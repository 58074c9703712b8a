#include "platform/DescriptorTable.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// Room for about 490 volumes besides the program's own descriptors; the table costs 8 KiB.
constexpr rlim_t kWantedDescriptors = 1024;

} // namespace

void growDescriptorTable()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == 0)
        return;
    const rlim_t highest = std::min(limit.rlim_cur, kWantedDescriptors) - 1;
    // The table grows to hold the highest descriptor in use, and never shrinks: one duplicate
    // at the top of the range, closed again, leaves it at its full size.
    const int any = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (any < 0)
        return;
    const int top = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(highest));
    if (top >= 0)
        ::close(top);
    ::close(any);
}

} // namespace platform
