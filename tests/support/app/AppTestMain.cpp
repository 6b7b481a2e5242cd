// The main of the app's test programs: the app wired as tovra's main wires it, and every test
// started and ended in the state of a fresh process, so no test resets the app's globals by hand.
#include "AppWiring.h"

#include <gtest/gtest.h>

namespace {

class FreshAppPerTest : public ::testing::EmptyTestEventListener {
    // Before the test's fixture is made and after it is gone.
    void OnTestStart(const ::testing::TestInfo&) override { AppWiring::ResetForTests(); }
    void OnTestEnd(const ::testing::TestInfo&) override { AppWiring::ResetForTests(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    AppWiring::Connect();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshAppPerTest);
    return RUN_ALL_TESTS();
}
