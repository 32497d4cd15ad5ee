/*
 * Runs the tests inside one global environment, which Google Test owns and deletes.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new wgtest::Environment());
    return RUN_ALL_TESTS();
}
