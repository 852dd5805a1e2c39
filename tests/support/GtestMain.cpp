// The main of every GoogleTest program (terrant_add_test): the tests run as
// with gtest_main; a test that skipped (GTEST_SKIP) makes the program end
// as skipped with its reason, where none failed (SkipSupport.h).
#include "SkipSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SkipListener : public testing::EmptyTestEventListener
{
public:
    std::vector<std::string> reasons;

    void OnTestEnd(const testing::TestInfo& test) override
    {
        note(std::string(test.test_suite_name()) + "." + test.name(), *test.result());
    }
    // Skips outside a test: in a suite's or the program's set-up.
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        note(suite.name(), suite.ad_hoc_test_result());
    }
    void OnTestProgramEnd(const testing::UnitTest& program) override
    {
        note("the test program", program.ad_hoc_test_result());
    }

private:
    void note(const std::string& name, const testing::TestResult& result)
    {
        for (int i = 0; i < result.total_part_count(); ++i) {
            const testing::TestPartResult& part = result.GetTestPartResult(i);
            if (!part.skipped())
                continue;
            const std::string message = part.message() ? part.message() : "";
            reasons.push_back(name + ": " + (message.empty() ? std::string("no reason given") : message));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto* skips = new SkipListener;
    testing::UnitTest::GetInstance()->listeners().Append(skips);
    const int failed = RUN_ALL_TESTS();
    if (failed != 0 || skips->reasons.empty())
        return failed;
    return testsupport::skippedStatus(skips->reasons);
}
