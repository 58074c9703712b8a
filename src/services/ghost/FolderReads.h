#pragma once

#include "services/ghost/NoFollowFiles.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The reading half of the leftover walk: folders are listed ahead of the walk by a few helper
// threads (on file systems where every call waits for a driver or a server, several listings
// in flight hide that wait), while the walk itself consumes them strictly in depth-first
// order, so its limits of entries and time cut exactly where a one-thread walk would.
namespace ghost::reads {

struct FolderNode;

// An entry of a listed folder that the walk acts on: a leftover name, a folder to enter, or
// both. Every other entry is only counted.
struct NotableEntry {
    qint64 ordinal = 0; // 1-based position among the folder's entries
    std::string name;
    bool leftover = false;
    qint64 bytes = 0;   // a leftover file's size, read while listing
    std::unique_ptr<FolderNode> folder; // a folder of this walk's depth to enter
};

enum class FolderOutcome {
    listed,
    otherFileSystem, // a nested mount: neither listed nor entered
    unreadable,      // still judged by its name
};

struct FolderNode {
    enum State : int { queued, reading, done };

    std::shared_ptr<UniqueFd> parent; // open until every child of it has opened itself
    std::string name;                 // in the parent
    std::string path;                 // below the root, "/"-separated; empty for the root
    int level = 0;                    // of the folder itself; the root is 0

    std::atomic<int> state{queued};
    FolderOutcome outcome = FolderOutcome::unreadable;
    qint64 entryCount = 0;            // entries listed (all of them, or up to the deadline cut)
    std::vector<NotableEntry> notable;
};

struct WalkBounds {
    dev_t device = 0;
    int maxDepth = 0;
    std::chrono::steady_clock::time_point deadline;
};

class FolderReads {
public:
    // rootFd stays the caller's; the walk lists it through a descriptor of its own.
    FolderReads(int rootFd, const WalkBounds& bounds, int maxHelpers);
    ~FolderReads(); // stops and joins the helpers; unread folders are dropped
    FolderReads(const FolderReads&) = delete;
    FolderReads& operator=(const FolderReads&) = delete;

    FolderNode& root() { return *m_root; }
    // Returns once the folder is listed: lists it here when no helper has taken it yet,
    // otherwise waits for the helper.
    void await(FolderNode& node);

private:
    bool claim(FolderNode& node);
    void read(FolderNode& node);
    void list(FolderNode& node, int fd, const std::shared_ptr<UniqueFd>& own);
    void helperLoop();
    void addHelpersForQueuedWork();
    bool pastDeadline() const { return std::chrono::steady_clock::now() > m_bounds.deadline; }

    const int m_rootFd;
    const WalkBounds m_bounds;
    const int m_maxHelpers;
    std::unique_ptr<FolderNode> m_root;

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::vector<FolderNode*> m_queue; // a stack: the next folder of depth-first order on top
    bool m_stopping = false;
    std::atomic<bool> m_abandoned{false};
    std::vector<std::thread> m_helpers; // started and joined by the walking thread only
};

// How many helpers a walk of this folder gets.
int helpersFor(int rootFd);

} // namespace ghost::reads
