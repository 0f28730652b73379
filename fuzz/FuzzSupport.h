#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Every fuzz target defines this one entry point. libFuzzer calls it with
// generated inputs; the replay program calls it with the stored corpus and
// regression files, so the same code runs in the normal test suite.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace pelmar::fuzz {

// The Qt objects under test want an application object; logging is dropped
// (each rejected input would print a warning) unless PELMAR_FUZZ_LOG is set.
void ensureApplication();

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder for one target's stores, on a memory file system where there is
// one: the stores sync every write, which would otherwise dominate each run.
QString scratchDirectory();

// Stops at a broken property of the code under test, so that the fuzzer keeps
// the input like any other crash.
[[noreturn]] void fail(const char *condition, const char *file, int line);

} // namespace pelmar::fuzz

#define FUZZ_CHECK(condition)                                              \
    do {                                                                   \
        if (!(condition))                                                  \
            ::pelmar::fuzz::fail(#condition, __FILE__, __LINE__);          \
    } while (false)
