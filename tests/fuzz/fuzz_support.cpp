/*
 * Prints a failed check's condition and detail to standard error, then aborts the process.
 */
#include "tests/fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace qrm::fuzz {

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.toLocal8Bit().constData());
    // Flushed first, because abort does not flush stdio buffers.
    std::fflush(stderr);
    std::abort();
}

} // namespace qrm::fuzz
