/*
 * Runs a GoogleTest program whose QApplication is built by a listener only after filtering, since
 * the platform depends on the suites that will run. The start hook settles the environment and
 * then makes the application; the end hook takes down what the start hook made.
 */
#include "support/UnderXMain.h"

#include "support/XServer.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace kestrune::test {

namespace {

class ApplicationForTheRun : public ::testing::EmptyTestEventListener {
public:
    ApplicationForTheRun(int& argc, char** argv)
        : argc_(argc)
        , argv_(argv)
    {
    }
    void OnTestProgramStart(const ::testing::UnitTest& unit) override
    {
        bool wantsX = false;
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const ::testing::TestSuite* suite = unit.GetTestSuite(i);
            wantsX = wantsX || (suite->should_run() && QByteArray(suite->name()).endsWith("UnderX"));
        }
        if (wantsX) {
            server_ = std::make_unique<XServer>();
            if (server_->ok()) {
                server_->exportDisplay();
                qputenv("QT_QPA_PLATFORM", "xcb");
            }
        }
        // A platform already named in the environment is kept here; an unset or empty one becomes
        // offscreen, also when the X server did not start.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        // The application goes first, while the server it may be connected to still runs.
        app_.reset();
        server_.reset();
    }

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<XServer> server_;
    std::unique_ptr<QApplication> app_;
};

} // namespace

int runTestsWithXWhenAsked(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // QApplication keeps a reference to argc: it must outlive the run.
    static int argcKept = argc;
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationForTheRun(argcKept, argv));
    return RUN_ALL_TESTS();
}

} // namespace kestrune::test
