// The controls' test program. Its suites named ...UnderX drive the controls
// with real X events: when one of them is to run, the program starts a
// private Xvfb and makes its application on the xcb platform there; the
// other suites draw on the offscreen platform. The choice is made after
// GoogleTest has applied its filter, so a single test run by ctest starts an
// X server only when it needs one.
#include "ControlsTestSupport.h"

#include "support/XServer.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

int argcKept = 0;
char** argvKept = nullptr;

class ApplicationForTheRun : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest& unit) override
    {
        bool wantsX = false;
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const ::testing::TestSuite* suite = unit.GetTestSuite(i);
            wantsX = wantsX || (suite->should_run() && QByteArray(suite->name()).endsWith("UnderX"));
        }
        if (wantsX) {
            server_ = std::make_unique<kestrune::test::XServer>();
            if (server_->ok()) {
                server_->exportDisplay();
                qputenv("QT_QPA_PLATFORM", "xcb");
            }
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argcKept, argvKept);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        app_.reset();
        server_.reset();
    }

private:
    std::unique_ptr<kestrune::test::XServer> server_;
    std::unique_ptr<QApplication> app_;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    argcKept = argc;
    argvKept = argv;
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationForTheRun);
    return RUN_ALL_TESTS();
}
