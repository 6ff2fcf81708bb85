// The main of every test program: the logs the program writes of itself go to
// a scratch folder of the process, never into its working folder or beside it.
#include "ProcessLogs.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    test_kit::keep_logs_in_scratch_folder();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
