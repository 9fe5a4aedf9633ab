#pragma once
#include "model/ButtonConfig.h"


#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QWindow;

namespace kestrune {

class FileTransaction;
struct KS1Project;

// The store of the 300 PADs (10 BANKs x 30) and their files in the data
// folder: "config.json", the icons under "uploads/icons" and the window
// layouts. Lives on the main thread; views observe its fields.
class ConfigManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)

public:
    static constexpr int bankCount = 10;
    static constexpr int padsPerBank = 30;
    static constexpr int padCount = bankCount * padsPerBank;

    // Loads "config.json" (or the preset set) and cleans up unused icons.
    explicit ConfigManager(QObject* parent = nullptr);
    // Lets the preset icons' decode end, so that it never outlives the
    // application.
    ~ConfigManager() override;

    const QList<ButtonConfig>& buttons() const { return buttons_; }
    void setButtons(QList<ButtonConfig> buttons);
    // Replaces one PAD in place (the editor's edits); out of range does nothing.
    void setButton(qsizetype position, const ButtonConfig& button);
    bool isLoaded() const { return isLoaded_; }
    QString statusMessage() const { return statusMessage_; }
    void setStatusMessage(const QString& text);
    bool isProcessing() const { return isProcessing_; }

    // True while the PADs shown are presets standing in for a "config.json"
    // that could not be read; that file was kept as unreadableConfigPath().
    bool presetStandsIn() const { return presetStandsIn_; }
    QString unreadableConfigPath() const { return unreadableConfigPath_; }

    // ---- file ----------------------------------------------------------
    void loadConfig();
    // Writes "config.json" whole and atomically; true when written.
    bool saveConfig();
    // Writes "config.json" in the one transaction with the files of files,
    // so that a crash leaves both old or both new; keepOld commits with
    // commitKeepingOld() (an undo step). True when all of it landed.
    bool saveConfigWith(FileTransaction& files, bool keepOld);
    // An undo: puts back the files of a transaction committed with
    // saveConfigWith(files, true) and writes "config.json" for the PADs as
    // they are now, in one step. False, and nothing changed on disk, when it
    // could not; true also when the files were only partly put back, which
    // the next start completes.
    bool revertConfigWith(FileTransaction& files);
    // 300 PADs in slot order: the first input PAD of each slot, else a fresh PAD.
    static QList<ButtonConfig> normalizedButtons(const QList<ButtonConfig>& input);
    static QList<ButtonConfig> emptyButtons();
    static ButtonConfig freshButton(int page, int index);
    static ButtonConfig emptyButton(int page, int index);
    static QString configPath();
    // Finishes or rolls back an import that a crash interrupted, so that
    // "config.json" and the files it names agree; construction does it
    // first. The application also calls it before anything else reads them.
    static void recoverInterruptedImports();

    // ---- presets, clearing, clean-up ------------------------------------
    // The preset set; writes the three preset icons.
    QList<ButtonConfig> generateInitialPresets();
    bool clearAllPads();
    bool clearBank(int bank);
    bool restoreInitialPresets();
    // The number of files removed from the icon folder. It keeps what the
    // PADs, the "config.json" on disk and any transaction still in the data
    // folder name.
    int cleanupOrphanIcons();

    // ---- export and import ---------------------------------------------
    // Ask for a file through the application's file panel, then run the
    // path-taking operations below.
    void exportAllBanks(QWindow* window = nullptr);
    void exportBank(int bank, QWindow* window = nullptr);
    void importAllBanks(QWindow* window = nullptr);
    void importBank(int bank, QWindow* window = nullptr);

    // Builds the file on a background thread; exportFinished reports.
    void exportAllBanksTo(const QString& destination);
    void exportBankTo(int bank, const QString& destination);
    // Apply a file at once; false (and "Import Failed: ...") leaves the
    // store, the data folder and the user defaults as they were.
    bool importAllBanksFrom(const QString& path);
    bool importBankFrom(int bank, const QString& path);
    // The same on a background thread, applied on the main thread; the
    // result comes as importFinished. One import at a time.
    void startImportAllBanksFrom(const QString& path);
    void startImportBankFrom(int bank, const QString& path);

    // What an import needs, taken on the main thread; what it did.
    struct ImportJob {
        QString path;
        std::optional<int> bank; // a ".ks1" into that BANK; none for ".ks5"
        QString dataFolder;
        QList<ButtonConfig> current; // the PADs a BANK import goes into
    };
    struct ImportResult {
        bool ok = false;
        bool filesChanged = false;
        QString status; // the failure shown
        QList<ButtonConfig> buttons;
        std::optional<QStringList> colorPresets;
        int skippedUnsafe = 0;
    };

    // What an export builder needs, taken on the main thread.
    struct ExportJob {
        QList<ButtonConfig> pads;
        QString destination;
        std::optional<int> bank; // a ".ks1" of that BANK; none for ".ks5"
        QString dataFolder;
        std::optional<QStringList> colorPresets;
    };
    struct ExportResult {
        bool ok = false;
        QString error;
        QStringList skipped; // names that would have led outside the data folder
    };
    // Builds and writes one export file; callable from any thread.
    static ExportResult writeExportFile(const ExportJob& job);

    // The user defaults' "user_color_presets", when a list is stored there.
    static std::optional<QStringList> userColorPresets();

signals:
    void buttonsChanged();
    void isLoadedChanged();
    void statusMessageChanged();
    void isProcessingChanged();
    // After every successful write of "config.json": what a press does may
    // have changed, so caches of the PADs should reload from the file.
    void configWritten();
    void exportFinished(bool success, const QString& destination);
    void importFinished(bool success);

private:
    void takePresetPath(bool fileExisted, const QString& reason);
    void keepUnreadableConfig(const QString& reason);
    void refreshPresetIcons();
    void migrateWorkspaceAddresses();
    void setLoaded();
    void setProcessing(bool on);
    void recomputeFeedbackTimings();
    static bool applyDefaultTimings(QList<ButtonConfig>& pads);
    // The whole text of "config.json" for these PADs.
    static QByteArray configDocument(const QList<ButtonConfig>& buttons);
    void noteSaved();
    void noteSaveError(const QString& error);
    bool refusedWhileImporting();
    void startExport(ExportJob job);
    ImportJob importJob(std::optional<int> bank, const QString& path) const;
    // Reads the file and commits its files with "config.json"; any thread.
    static ImportResult runImport(const ImportJob& job);
    static ImportResult stageAllBanks(const ImportJob& job, const KS1Project& project);
    static ImportResult stageBank(const ImportJob& job, const KS1Project& project);
    static ImportResult commitImport(FileTransaction& tx, QList<ButtonConfig> buttons, const KS1Project& project,
                                     int skippedUnsafe);
    bool applyImport(ImportResult result);
    void startImport(ImportJob job);
    bool importRunning_ = false;

    QList<ButtonConfig> buttons_;
    bool isLoaded_ = false;
    QString statusMessage_;
    bool isProcessing_ = false;
    bool presetStandsIn_ = false;
    QString unreadableConfigPath_;
    QString lastSaveError_;
};

// The icon folder, data folder + "/uploads/icons".
QString iconFolderPath();
// The last part of a path, trailing slashes ignored ("a/b.png" -> "b.png").
QString lastPathComponent(const QString& path);
// Rewrites the query items named name whose decoded value is exactly from
// to name=to; the rest of the URL stays as written.
QString replaceQueryValue(const QString& url, const QString& name, const QString& from, const QString& to);

} // namespace kestrune
