#pragma once
#include "icons/IconCandidate.h"
#include "icons/IconProcessor.h"
#include "icons/ImageSourceType.h"
#include "pickers/DrawerDraft.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace kestrune {

// What a screen area selection ended with. A capture is also on the
// clipboard; a cancelled one left it alone; a failed one had no screen.
struct ScreenCaptureResult {
    enum class Outcome { captured, cancelled, failed };
    Outcome outcome = Outcome::failed;
    QImage image; // captured only
};

// The icon drawer's outside world, each part replaceable by a test.
struct IconDrawerServices {
    // Runs the open panel of one image file; the handler gets the chosen file
    // (never called when the panel is cancelled).
    std::function<void(std::function<void(const QString&)>)> chooseImageFile;
    // The clipboard's image; null when it holds none.
    std::function<QImage()> clipboardImage;
    // Lets the user select a screen area; done runs once, on the main thread.
    std::function<void(std::function<void(const ScreenCaptureResult&)>)> captureScreenArea;
    // Unix time in milliseconds.
    std::function<qint64()> nowMs;
    // Runs a job off the main thread.
    std::function<void(std::function<void()>)> runInBackground;

    // The open panel, the system clipboard, the in-app selector, the wall
    // clock and the icon pipeline's pool of local decodes.
    static IconDrawerServices system();
};

// The icon drawer without its view: the preview, the held source image and
// its kind, the chosen and the suggested crop mode, the four sources, the
// crop modes and Confirm. Background results carry the number of the job
// that asked for them and only the newest job's are taken, so the preview,
// the held image and the crop buttons always agree; results that arrive
// after the controller is gone are dropped. Main thread.
class IconDrawerController : public QObject {
    Q_OBJECT
public:
    static constexpr int iconSide = 256;
    // The current icon is read at most this wide and high: enough for the
    // crops of a 256-point icon at ratio 2, as the panel's local images.
    static constexpr int currentIconSide = 1024;

    // close lowers the panel's flag (Cancel and a successful Confirm).
    IconDrawerController(DrawerDraft draft, std::function<void()> close, IconDrawerServices services,
                         QObject* parent = nullptr);

    const IconPreviewState& previewState() const { return previewState_; }
    const std::optional<QImage>& originalImageForCrop() const { return originalImageForCrop_; }
    std::optional<qint64> selectedCropModeId() const { return selectedCropModeId_; }
    ImageSourceType currentSourceType() const { return currentSourceType_; }
    std::optional<qint64> autoDeterminedCropModeId() const { return autoDeterminedCropModeId_; }
    const QList<IconCandidate>& recommendedIconCandidates() const { return candidates_; }
    ImageSourceType recommendedIconSourceType() const { return recommendedSourceType_; }

    bool isCropSettingsShown() const { return originalImageForCrop_.has_value(); }
    bool isConfirmEnabled() const { return previewState_.isSuccess(); }
    // Whether a crop mode's button is outlined: the automatic choice, until
    // the user picks a mode.
    bool isCropModeOutlined(qint64 id) const;

    // The panel's suggestions, now and whenever its search delivers more.
    void setRecommendedIcons(const QList<IconCandidate>& candidates, ImageSourceType sourceType);

    // The drawer came on screen: the current icon is read in the background,
    // the preview loading until it lands.
    void loadCurrentIcon();
    // The panel's draft changed: a new iconPath is shown.
    void draftChanged();

    void pickImageFile();
    void pasteClipboardImage();
    void captureScreenArea();
    void pickSuggestion(int position);
    void applyCropMode(qint64 id);
    // Confirm: only in success.
    void confirm();
    void cancel();
    // Writes the image as the PAD's new base icon, points the draft at it,
    // hands it to the editor and closes; false (and the drawer left open
    // with "Failed to save") when it cannot be written.
    bool saveCustomIcon(const QImage& image);

signals:
    void changed();

private:
    // The jobs: each source and crop mode starts one; results of older ones are dropped.
    int startJob() { return ++job_; }
    static void post(QPointer<IconDrawerController> self, int job, std::function<void(IconDrawerController&)> step);
    void setPreview(IconPreviewState state);
    // pasteClipboardImage from step 3 on, with what the clipboard gave.
    void takeClipboardImage(const QImage& image);
    void processInBackground(int job, const QImage& image, ImageSourceType kind, std::optional<qint64> mode,
                             const QString& unusable);
    static QImage process(const QImage& image, ImageSourceType kind, std::optional<qint64> mode);

    DrawerDraft draft_;
    std::function<void()> close_;
    IconDrawerServices services_;
    QList<IconCandidate> candidates_;
    ImageSourceType recommendedSourceType_ = ImageSourceType::webURL;

    IconPreviewState previewState_;
    std::optional<QImage> originalImageForCrop_;
    std::optional<qint64> selectedCropModeId_;
    ImageSourceType currentSourceType_ = ImageSourceType::localFile;
    std::optional<qint64> autoDeterminedCropModeId_;
    std::optional<QString> seenIconPath_;
    int job_ = 0;
    bool writing_ = false;
};

} // namespace kestrune
