#pragma once

#include <cstdint>
#include <string>

namespace pelmar {

// An exclusive lock on a file, shared by every process that opens the same
// path, and two counters kept in the file. The system drops the
// lock when its holder ends, however it ends. Two FileLock objects of one
// process on the same path exclude each other as two processes would. The
// file stays open between takes; one deleted or replaced meanwhile (a
// cleaned runtime folder) is opened again at the next take, so that every
// program locks the file that is at the path.
class FileLock
{
public:
    enum class Result { Taken, Busy, Failed };

    explicit FileLock(std::string path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    const std::string &path() const { return m_path; }

    // Takes the lock if nobody holds it; never waits. Failed (with *error)
    // when the file cannot be made or locked at all.
    Result tryLock(std::string *error);
    void unlock();
    bool isLocked() const { return m_locked; }

    // The counters (slots 0 to 2), read and written only while the lock is
    // held; a file that holds none (new, or too short) reads as 0.
    static constexpr int counterSlots = 3;
    std::uint64_t readCounter(int slot) const;
    bool writeCounter(int slot, std::uint64_t value);

private:
    bool openFile(std::string *error);
#ifndef _WIN32
    bool openFileIsAtPath() const;
#endif

    std::string m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    bool m_locked = false;
};

} // namespace pelmar
