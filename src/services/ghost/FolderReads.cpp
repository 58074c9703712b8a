#include "services/ghost/FolderReads.h"

#include "platform/FolderListing.h"
#include "services/ghost/LeftoverNames.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace ghost::reads {

namespace {

// Past the deadline a listing may stop after this many entries: the walk checks the clock
// on every hundredth entry it counts, so it ends inside those entries anyway.
constexpr qint64 kDeadlineCheckEvery = 100;

bool isFolderEntry(int parentFd, const platform::FolderEntry& entry)
{
    if (entry.kind != platform::FolderEntryKind::unknown)
        return entry.kind == platform::FolderEntryKind::folder;
    struct stat info {};
    return ::fstatat(parentFd, entry.name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int helpersFor(int rootFd)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // A user-space driver or a server answers each call after a round trip, and serves only
    // a few at once; a local disk answers from the kernel's caches, on every core.
    if (platform::isLatencyBoundFileSystem(rootFd))
        return std::clamp(cores, 4, 8);
    return std::clamp(cores - 1, 0, 5);
}

FolderReads::FolderReads(int rootFd, const WalkBounds& bounds, int maxHelpers)
    : m_rootFd(rootFd)
    , m_bounds(bounds)
    , m_maxHelpers(maxHelpers)
    , m_root(std::make_unique<FolderNode>())
{
}

FolderReads::~FolderReads()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_abandoned = true;
    m_work.notify_all();
    for (auto& helper : m_helpers)
        helper.join();
}

bool FolderReads::claim(FolderNode& node)
{
    int expected = FolderNode::queued;
    return node.state.compare_exchange_strong(expected, FolderNode::reading, std::memory_order_acq_rel);
}

void FolderReads::await(FolderNode& node)
{
    if (claim(node)) {
        read(node);
        addHelpersForQueuedWork();
        return;
    }
    for (int state = node.state.load(std::memory_order_acquire); state != FolderNode::done;
         state = node.state.load(std::memory_order_acquire))
        node.state.wait(state, std::memory_order_acquire);
}

void FolderReads::read(FolderNode& node)
{
    UniqueFd opened;
    if (&node == m_root.get()) {
        // A listing of its own, so the caller's descriptor keeps its position.
        opened = UniqueFd(::openat(m_rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        node.outcome = opened.isValid() ? FolderOutcome::listed : FolderOutcome::unreadable;
    } else {
        switch (openSubfolder(node.parent->get(), node.name.c_str(), m_bounds.device, &opened)) {
        case SubfolderOpen::opened:
            node.outcome = FolderOutcome::listed;
            break;
        case SubfolderOpen::otherFileSystem:
            node.outcome = FolderOutcome::otherFileSystem;
            break;
        case SubfolderOpen::notAFolder:
        case SubfolderOpen::failed:
            node.outcome = FolderOutcome::unreadable;
            break;
        }
        node.parent.reset();
    }
    if (node.outcome == FolderOutcome::listed) {
        const int fd = opened.get();
        list(node, fd, std::make_shared<UniqueFd>(std::move(opened)));
    }
    node.state.store(FolderNode::done, std::memory_order_release);
    node.state.notify_all();
}

void FolderReads::list(FolderNode& node, int fd, const std::shared_ptr<UniqueFd>& own)
{
    const int entryLevel = node.level + 1;
    const bool examine = entryLevel <= m_bounds.maxDepth;
    platform::FolderReader reader(fd);
    qint64 ordinal = 0;
    while (const platform::FolderEntry* entry = reader.next()) {
        ++ordinal;
        if (ordinal % kDeadlineCheckEvery == 0 && (m_abandoned.load(std::memory_order_relaxed) || pastDeadline()))
            break;
        if (!examine)
            continue;
        const char* name = entry->name;
        if (entryLevel == 1 && (isRootJunkName(name) || std::strcmp(name, kSpotlightStore) == 0))
            continue;
        const bool leftover = isLeftoverName(name);
        const bool folder = isFolderEntry(fd, *entry);
        if (!leftover && !folder)
            continue;
        NotableEntry notable{.ordinal = ordinal, .name = name, .leftover = leftover};
        if (folder) {
            notable.folder = std::make_unique<FolderNode>();
            FolderNode& child = *notable.folder;
            child.parent = own;
            child.name = name;
            child.path.reserve(node.path.size() + 1 + child.name.size());
            child.path.append(node.path);
            if (!child.path.empty())
                child.path.push_back('/');
            child.path.append(child.name);
            child.level = entryLevel;
            notable.bytes = kUnknownItemBytes;
        } else {
            notable.bytes = itemBytes(fd, name);
        }
        node.notable.push_back(std::move(notable));
    }
    node.entryCount = ordinal;

    // The subfolders wait for a helper, the first of them on top.
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            for (auto it = node.notable.rbegin(); it != node.notable.rend(); ++it)
                if (it->folder) {
                    m_queue.push_back(it->folder.get());
                    queued = true;
                }
        }
    }
    if (queued)
        m_work.notify_all();
}

void FolderReads::helperLoop()
{
    for (;;) {
        FolderNode* node = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            node = m_queue.back();
            m_queue.pop_back();
        }
        // Past the deadline the walk lists only what it still needs, itself.
        if (pastDeadline())
            return;
        if (claim(*node))
            read(*node);
    }
}

void FolderReads::addHelpersForQueuedWork()
{
    std::size_t waiting = 0;
    {
        std::lock_guard lock(m_mutex);
        waiting = m_queue.size();
    }
    // The walking thread lists the next folder itself; helpers are worth starting only for
    // the ones after it.
    while (static_cast<int>(m_helpers.size()) < m_maxHelpers && waiting > 1 + m_helpers.size())
        m_helpers.emplace_back([this] { helperLoop(); });
}

} // namespace ghost::reads
