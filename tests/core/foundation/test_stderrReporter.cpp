// The headless reporter: a box's text on the error stream in plain words.
#include "foundation/ProblemReporter.h"

#include <gtest/gtest.h>

TEST(StderrReporter, WritesBoxTextsPlain)
{
    struct Case {
        Problem problem;
        std::string line;
    };
    const Case cases[] = {
        {{Problem::Warning, "Warning", "The file was saved, with a warning: <br><b>/t/a&amp;b &lt;1&gt;.v</b><br>"
                                       "its folder could not be synced",
          QString(), {"OK"}, QString()},
         "Warning: The file was saved, with a warning: /t/a&b <1>.v; its folder could not be synced\n"},
        // Lines of a list, a paragraph, a break after a full stop, and
        // breaks at either end.
        {{Problem::Critical, "Error", "Error while executing yosys:<br>Return code: 1<br>Errors: 2<br>",
          QString(), {"OK"}, QString()},
         "Error: Error while executing yosys: Return code: 1. Errors: 2\n"},
        {{Problem::Warning, "Warning", "Files:<br>a.v<br>b.v<br>c.v", QString(), {"OK"}, QString()},
         "Warning: Files: a.v; b.v; c.v\n"},
        {{Problem::Question, "Question", "<br>Changed on disk:<br><b>/p/x.v</b><br><br><b>Save over it</b> - "
                                         "replace it;<br> <b>Cancel</b> - keep it.<br>Continue?",
          QString(), {"OK"}, QString()},
         "Question: Changed on disk: /p/x.v. Save over it - replace it; Cancel - keep it. Continue?\n"},
        // An escape of an escape stays one: "&amp;lt;" is the text "&lt;".
        {{Problem::Critical, QString(), "&quot;x&amp;lt;&quot;", QString(), {"OK"}, QString()}, "\"x&lt;\"\n"},
        // The details are plain text already: kept as they are.
        {{Problem::Question, "Head", "Body", "a &amp; <b>", {"Yes", "No"}, "More", 1}, "Head: Body\na &amp; <b>\n"},
    };
    for (const Case& c : cases) {
        StderrReporter reporter;
        testing::internal::CaptureStderr();
        const int answer = reporter.report(c.problem);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(answer, c.problem.defaultButton);
    }
}
