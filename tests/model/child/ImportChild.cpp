// A host that dies of SIGKILL in the middle of an import or of the start-up
// recovery, at the n-th step of its file transaction.
//   test_model_import_child import <file> <n>
//   test_model_import_child recover <n>
// Prints each step as it begins; n = 0 runs to the end and exits 0.
#include "model/ConfigManager.h"
#include "model/FileTransaction.h"
#include "StepKill.h"

#include <QGuiApplication>

#include <cstring>

using namespace kestrune;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool import = std::strcmp(argv[1], "import") == 0;
    const int killAt = std::atoi(argv[import ? 3 : 2]);
    const auto hook = killAtStep(killAt);
    if (!import) {
        FileTransaction::setStepHookForTesting(hook);
        ConfigManager::recoverInterruptedImports();
        return 0;
    }
    ConfigManager store;
    FileTransaction::setStepHookForTesting(hook);
    return store.importAllBanksFrom(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
