/*
 * Implements the lock and its counters twice, with Windows calls and with POSIX calls. The first
 * tryLock() opens the file, creating it if need be, and unlock() leaves it open for the next take.
 * m_locked ties the parts together: tryLock() sets it, and without it readCounter() gives 0 and
 * writeCounter() false. Both halves use the same text format, in which each counter has a fixed
 * place.
 */
#include "device/link/FileLock.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelmar {

namespace {

// The counters are stored as text, so that a person looking at the file can
// read them: one line each, decimal digits padded to a fixed width.
constexpr std::size_t counterWidth = 20;
// The extra character is the newline: slots start at bytes 0, 21 and 42, so one can be rewritten
// without moving the others.
constexpr std::size_t lineWidth = counterWidth + 1;

bool validSlot(int slot)
{
    return slot >= 0 && slot < FileLock::counterSlots;
}

// Stops at the first character that is not a digit, so an empty or zero-filled slot gives 0; the
// padding zeros add nothing.
std::uint64_t parseCounter(const char *text, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + std::uint64_t(text[i] - '0');
    return value;
}

std::string formatCounter(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // The largest 64-bit value has 20 digits, so the subtraction cannot wrap; 42 becomes eighteen
    // zeros, 42 and a newline.
    return std::string(counterWidth - digits.size(), '0') + digits + '\n';
}

} // namespace

FileLock::FileLock(std::string path)
    : m_path(std::move(path))
{
}

#ifdef _WIN32

FileLock::~FileLock()
{
    unlock();
    if (m_handle)
        CloseHandle(m_handle);
}

bool FileLock::openFile(std::string *error)
{
    if (m_handle)
        return true;
    const int size = MultiByteToWideChar(CP_UTF8, 0, m_path.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, m_path.c_str(), -1, wide.data(), size);
    // Sharing for reading and writing lets other programs open the file too. Deletion is not
    // shared, so the file cannot be deleted or renamed while it is open here, and this half does
    // without a check of the path.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (error)
            *error = "cannot open " + m_path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    m_handle = handle;
    return true;
}

FileLock::Result FileLock::tryLock(std::string *error)
{
    if (m_locked)
        return Result::Taken;
    if (!openFile(error))
        return Result::Failed;
    OVERLAPPED at{};
    if (LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        m_locked = true;
        return Result::Taken;
    }
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        return Result::Busy;
    if (error)
        *error = "cannot lock " + m_path + " (error " + std::to_string(GetLastError()) + ")";
    return Result::Failed;
}

void FileLock::unlock()
{
    if (!m_locked)
        return;
    // Must name the range that tryLock() locked: one byte at offset 0.
    OVERLAPPED at{};
    UnlockFileEx(m_handle, 0, 1, 0, &at);
    m_locked = false;
}

std::uint64_t FileLock::readCounter(int slot) const
{
    if (!m_locked || !validSlot(slot))
        return 0;
    char text[counterWidth] = {};
    DWORD read = 0;
    OVERLAPPED at{};
    at.Offset = DWORD(lineWidth * std::size_t(slot));
    // A slot that starts at or past the end of the file makes the call fail and so reads as 0.
    if (!ReadFile(m_handle, text, DWORD(counterWidth), &read, &at))
        return 0;
    return parseCounter(text, read);
}

bool FileLock::writeCounter(int slot, std::uint64_t value)
{
    if (!m_locked || !validSlot(slot))
        return false;
    const std::string text = formatCounter(value);
    DWORD written = 0;
    OVERLAPPED at{};
    at.Offset = DWORD(lineWidth * std::size_t(slot));
    return WriteFile(m_handle, text.data(), DWORD(text.size()), &written, &at) && written == text.size();
}

#else

FileLock::~FileLock()
{
    // Closing the file drops the lock too.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileLock::openFile(std::string *error)
{
    if (m_fd >= 0)
        return true;
    // O_CLOEXEC keeps the descriptor, and with it the lock, from programs this one starts.
    // O_NOFOLLOW refuses a symbolic link at the path, in keeping with the lstat() in
    // openFileIsAtPath().
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + m_path + ": " + std::strerror(errno);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FileLock::openFileIsAtPath() const
{
    struct stat open = {};
    struct stat named = {};
    // Device and inode number together identify a file; when nothing is at the path lstat() fails,
    // which counts as replaced.
    return ::fstat(m_fd, &open) == 0 && ::lstat(m_path.c_str(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

FileLock::Result FileLock::tryLock(std::string *error)
{
    if (m_locked)
        return Result::Taken;
    // A file deleted or replaced since it was opened is no lock any more: a
    // program that opens the path now locks the file that is there. Such a
    // file is closed, which gives its lock back, and the path opened again.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        if (!openFile(error))
            return Result::Failed;
        int result = 0;
        // An interrupting signal says nothing about the lock, so the call is repeated.
        do {
            result = ::flock(m_fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno == EWOULDBLOCK)
                return Result::Busy;
            if (error)
                *error = "cannot lock " + m_path + ": " + std::strerror(errno);
            return Result::Failed;
        }
        // Checked once the lock is held, since a check before it could miss a replacement in
        // between. The third attempt keeps its lock whatever the path shows, so the loop ends.
        if (openFileIsAtPath() || attempt == attempts) {
            m_locked = true;
            return Result::Taken;
        }
        ::close(std::exchange(m_fd, -1));
    }
}

void FileLock::unlock()
{
    if (!m_locked)
        return;
    ::flock(m_fd, LOCK_UN);
    m_locked = false;
}

std::uint64_t FileLock::readCounter(int slot) const
{
    if (!m_locked || !validSlot(slot))
        return 0;
    char text[counterWidth] = {};
    const ssize_t read = ::pread(m_fd, text, counterWidth, off_t(lineWidth * std::size_t(slot)));
    // An error (-1) and the end of the file (0) both read as 0; the test comes before the cast,
    // which would make -1 a huge size.
    return read > 0 ? parseCounter(text, std::size_t(read)) : 0;
}

bool FileLock::writeCounter(int slot, std::uint64_t value)
{
    if (!m_locked || !validSlot(slot))
        return false;
    const std::string text = formatCounter(value);
    return ::pwrite(m_fd, text.data(), text.size(), off_t(lineWidth * std::size_t(slot))) == ssize_t(text.size());
}

#endif

} // namespace pelmar
