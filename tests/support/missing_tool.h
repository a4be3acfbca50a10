#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace qrm::test {

// CI sets CI (as .ci/run does): there a missing tool is a fault of the machine, and a skip would read as a
// pass.
inline bool inCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

} // namespace qrm::test

// Ends the test for want of a tool: skipped on a developer's machine, failed in CI. Use it as a statement of
// its own (in braces where it follows an if): it returns from the test like GTEST_SKIP.
#define QRM_MISSING_TOOL(why)                                                                                \
    if (::qrm::test::inCi()) {                                                                               \
        GTEST_FAIL() << (why) << " (CI is set: a missing tool fails the test)";                              \
    } else                                                                                                   \
        GTEST_SKIP() << (why)
