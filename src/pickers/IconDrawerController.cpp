/*
 * Makes a button's custom icon from a file, the clipboard, a screen capture, a suggestion or the
 * icon it already has. Each source ends in a preview state; confirm writes a successful preview as
 * a PNG and puts its path into the draft. Decoding and most processing run through runInBackground
 * and return through post, which runs a step on the main thread only while the number startJob
 * gave it is still job_. originalImageForCrop_ keeps the unprocessed image for applyCropMode, and
 * writing_ with seenIconPath_ keeps a save from being loaded back as a foreign change.
 */
#include "pickers/IconDrawerController.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "icons/IconWorkPool.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/FilePanel.h"
#include "pickers/ScreenAreaSelector.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace kestrune {

using IPU = ImageProcessingUtilities;

IconDrawerServices IconDrawerServices::system()
{
    IconDrawerServices s;
    s.chooseImageFile = [](std::function<void(const QString&)> handler) {
        presentFilePanel(FilePanelRequest::openImage(QStringLiteral("Select Image"), IPU::imageFileExtensions()),
                         nullptr, std::move(handler));
    };
    s.clipboardImage = [] {
        // The cast gives null without an application or with one that has no GUI; the null image
        // is then reported as an empty clipboard.
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        return app ? QGuiApplication::clipboard()->image() : QImage();
    };
    s.captureScreenArea = [](std::function<void(const ScreenCaptureResult&)> done) {
        ScreenAreaSelector::select(std::move(done));
    };
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The icon pipeline's pool: the host's exit never waits for a decode.
    s.runInBackground = [](std::function<void()> job) { IconWorkPool::localDecodes().start(std::move(job)); };
    return s;
}

IconDrawerController::IconDrawerController(DrawerDraft draft, std::function<void()> close,
                                           IconDrawerServices services, QObject* parent)
    : QObject(parent)
    , draft_(std::move(draft))
    , close_(std::move(close))
    , services_(std::move(services))
{
}

bool IconDrawerController::isCropModeOutlined(qint64 id) const
{
    // The outline marks the automatic choice only until a mode is picked by hand.
    return !selectedCropModeId_ && autoDeterminedCropModeId_ == id;
}

void IconDrawerController::setRecommendedIcons(const QList<IconCandidate>& candidates, ImageSourceType sourceType)
{
    // Replaces the suggestions alone; the preview and a running job go on undisturbed.
    candidates_ = candidates;
    recommendedSourceType_ = sourceType;
    emit changed();
}

void IconDrawerController::post(QPointer<IconDrawerController> self, int job,
                                std::function<void(IconDrawerController&)> step)
{
    // Called from a worker, which never touches the controller: the pointer
    // was taken on the main thread and is only read there.
    runOnMain([self = std::move(self), job, step = std::move(step)] {
        // Tested when the step runs, not when it is posted, because the controller may go or
        // another source may start in between. A result of job 3 is dropped once job_ is 4.
        if (self && self->job_ == job)
            step(*self);
    });
}

void IconDrawerController::setPreview(IconPreviewState state)
{
    previewState_ = std::move(state);
    emit changed();
}

// Uses nothing but its arguments, since it runs on workers as well as on the main thread. When the
// processing fails it logs the error and returns the image as it came, which saveCustomIcon then
// brings to the icon's size.
QImage IconDrawerController::process(const QImage& image, ImageSourceType kind, std::optional<qint64> mode)
{
    IconError error;
    const QImage result =
        IPU::processImageForIcon(QVariant(image), kind, mode, QSizeF(iconSide, iconSide), &error);
    if (!result.isNull())
        return result;
    logLine(QStringLiteral("Failed to process image through ImageProcessingUtilities: ") +
            error.localizedDescription());
    return image;
}

void IconDrawerController::processInBackground(int job, const QImage& image, ImageSourceType kind,
                                               std::optional<qint64> mode, const QString& unusable)
{
    QPointer<IconDrawerController> self(this);
    // Everything is captured by value, so the worker keeps its image when the controller moves on
    // to another; copying a QImage shares its pixels. The text in unusable is what the preview
    // shows for an image that is too small or of one colour.
    services_.runInBackground([self, job, image, kind, mode, unusable] {
        if (IconProcessor::isTooSmallOrSolidColor(image)) {
            post(self, job, [unusable](IconDrawerController& c) { c.setPreview(IconPreviewState::makeError(unusable)); });
            return;
        }
        const QImage result = process(image, kind, mode);
        post(self, job, [result](IconDrawerController& c) { c.setPreview(IconPreviewState::makeSuccess(result)); });
    });
}

void IconDrawerController::loadCurrentIcon()
{
    const int job = startJob();
    const std::optional<QString> path = draft_.read().iconPath;
    // Remembered even when no file is found for it, so draftChanged does not try the same path
    // again.
    seenIconPath_ = path;
    originalImageForCrop_.reset();
    autoDeterminedCropModeId_.reset();
    // Through the cache's resolution, so a path that leads out of the data
    // folder shows (and republishes) nothing.
    const QString file = path && !path->isEmpty() ? ImageCache::filePathForKey(*path) : QString();
    if (file.isEmpty()) {
        setPreview(IconPreviewState::makeInitial());
        return;
    }
    // An imported icon may be a decompression bomb: it is decoded off the
    // main thread, at no more pixels than the crops of the icon need.
    setPreview(IconPreviewState::makeLoading());
    QPointer<IconDrawerController> self(this);
    services_.runInBackground([self, job, file] {
        const QImage image = IPU::decodeImageFile(file, QSize(currentIconSide, currentIconSide));
        post(self, job, [image](IconDrawerController& c) {
            // A current icon that cannot be decoded is no error for the user: the drawer shows its
            // initial state, as if there were none.
            if (image.isNull()) {
                c.setPreview(IconPreviewState::makeInitial());
                return;
            }
            // Set only now, so until the decode ends applyCropMode finds no original and starts no
            // job that would displace this one.
            c.originalImageForCrop_ = image;
            c.currentSourceType_ = ImageSourceType::localFile;
            c.selectedCropModeId_.reset();
            c.setPreview(IconPreviewState::makeSuccess(image));
        });
    });
}

void IconDrawerController::draftChanged()
{
    const std::optional<QString> path = draft_.read().iconPath;
    // writing_ covers the signals that saveCustomIcon's own write may cause before it has updated
    // seenIconPath_.
    if (writing_ || path == seenIconPath_)
        return;
    if (path && !path->isEmpty()) {
        loadCurrentIcon();
    } else {
        seenIconPath_ = path;
        // Starts no work: the new number makes a decode still under way stale, which would
        // otherwise replace the empty preview.
        startJob();
        setPreview(IconPreviewState::makeInitial());
    }
}

void IconDrawerController::pickImageFile()
{
    if (!services_.chooseImageFile)
        return;
    QPointer<IconDrawerController> self(this);
    services_.chooseImageFile([self](const QString& file) {
        if (!self)
            return;
        // The job starts once a file is chosen, not when the panel opens, so a preview or a decode
        // under way is left alone until then.
        const int job = self->startJob();
        self->setPreview(IconPreviewState::makeLoading());
        self->services_.runInBackground([self, job, file] {
            const QImage image = IPU::decodeImageFile(file);
            if (image.isNull()) {
                post(self, job, [](IconDrawerController& c) {
                    c.setPreview(IconPreviewState::makeError(QStringLiteral("Failed to load image")));
                });
                return;
            }
            // Handed over before the check and the processing, so a crop mode can be applied to
            // this image even if it is refused below. The auto-determined mode is cleared too, as
            // it belonged to the image before.
            post(self, job, [image](IconDrawerController& c) {
                c.originalImageForCrop_ = image;
                c.currentSourceType_ = ImageSourceType::localFile;
                c.selectedCropModeId_.reset();
                c.autoDeterminedCropModeId_.reset();
                emit c.changed();
            });
            if (IconProcessor::isTooSmallOrSolidColor(image)) {
                post(self, job, [](IconDrawerController& c) {
                    c.setPreview(IconPreviewState::makeError(QStringLiteral("Image is too small or solid color")));
                });
                return;
            }
            const QImage result = process(image, ImageSourceType::localFile, std::nullopt);
            post(self, job, [result](IconDrawerController& c) { c.setPreview(IconPreviewState::makeSuccess(result)); });
        });
    });
}

void IconDrawerController::pasteClipboardImage()
{
    setPreview(IconPreviewState::makeLoading());
    takeClipboardImage(services_.clipboardImage ? services_.clipboardImage() : QImage());
}

void IconDrawerController::takeClipboardImage(const QImage& image)
{
    // The image is processed within this call, so the number itself is not needed; taking one
    // drops the background results still on their way.
    startJob();
    if (image.isNull()) {
        setPreview(IconPreviewState::makeError(QStringLiteral("No image in clipboard")));
        return;
    }
    // Stored before the size check, so a refused image still replaces the earlier original.
    originalImageForCrop_ = image;
    currentSourceType_ = ImageSourceType::clipboard;
    selectedCropModeId_.reset();
    autoDeterminedCropModeId_.reset();
    if (IconProcessor::isTooSmallOrSolidColor(image)) {
        setPreview(IconPreviewState::makeError(QStringLiteral("Image is too small or solid color")));
        return;
    }
    setPreview(IconPreviewState::makeSuccess(process(image, ImageSourceType::clipboard, std::nullopt)));
}

void IconDrawerController::captureScreenArea()
{
    if (!services_.captureScreenArea)
        return;
    const int job = startJob();
    // Saved before the loading state replaces it, for a cancelled capture to put back.
    const IconPreviewState before = previewState_;
    setPreview(IconPreviewState::makeLoading());
    QPointer<IconDrawerController> self(this);
    services_.captureScreenArea([self, job, before](const ScreenCaptureResult& result) {
        // Another source taken meanwhile wins.
        if (!self || self->job_ != job)
            return;
        switch (result.outcome) {
        case ScreenCaptureResult::Outcome::captured:
            self->setPreview(IconPreviewState::makeLoading());
            // A capture is treated as a pasted image, with the same source type, checks and
            // messages. It takes a job number of its own there.
            self->takeClipboardImage(result.image);
            break;
        case ScreenCaptureResult::Outcome::cancelled:
            // Not the clipboard's older image: nothing was chosen.
            self->setPreview(before);
            break;
        case ScreenCaptureResult::Outcome::failed:
            self->setPreview(IconPreviewState::makeError(QStringLiteral("No image in clipboard")));
            break;
        }
    });
}

void IconDrawerController::pickSuggestion(int position)
{
    // Also covers a position from a list that setRecommendedIcons has since replaced by a shorter
    // one.
    if (position < 0 || position >= candidates_.size())
        return;
    const QImage image = candidates_[position].image;
    const ImageSourceType kind = recommendedSourceType_;
    const int job = startJob();
    // Assigned directly, not through setPreview, so that one changed() reports the preview, the
    // source and the outlined mode together.
    previewState_ = IconPreviewState::makeLoading();
    originalImageForCrop_ = image;
    currentSourceType_ = kind;
    selectedCropModeId_.reset();
    // Worked out for the outline alone: the job below gets no mode, and selectedCropModeId_ stays
    // empty so that isCropModeOutlined can mark this one.
    autoDeterminedCropModeId_ = IPU::automaticCropModeId(image, kind);
    emit changed();
    processInBackground(job, image, kind, std::nullopt, QStringLiteral("Invalid suggested image"));
}

void IconDrawerController::applyCropMode(qint64 id)
{
    // Recorded even without an original, so the view can still show the choice.
    selectedCropModeId_ = id;
    if (!originalImageForCrop_) {
        emit changed();
        return;
    }
    const int job = startJob();
    previewState_ = IconPreviewState::makeLoading();
    emit changed();
    // Works from the original rather than the preview, so going from one mode to another never
    // crops an already cropped image.
    processInBackground(job, *originalImageForCrop_, currentSourceType_, id, QStringLiteral("Processing error"));
}

void IconDrawerController::confirm()
{
    // The other states hold no finished icon, so confirming then does nothing and leaves the
    // drawer open.
    if (previewState_.isSuccess())
        saveCustomIcon(previewState_.image);
}

void IconDrawerController::cancel()
{
    startJob(); // what is still on its way is for a drawer that has gone
    if (close_)
        close_();
}

// The order matters: the file is written first, then the cache is filled, then the draft changed
// and the drawer closed. A failed write therefore leaves the draft untouched and the drawer open
// with an error.
bool IconDrawerController::saveCustomIcon(const QImage& image)
{
    ButtonConfig record = draft_.read();
    const qint64 t = services_.nowMs ? services_.nowMs() : QDateTime::currentMSecsSinceEpoch();
    // Numbers the button across pages of 30: page 2, index 5 gives 1 * 30 + 5 = 35. With a time of
    // 1000 the file is btn_35_base_1000.png, so a later save gets a new path and does not meet the
    // old icon under the same cache key.
    const qint64 n = qint64(record.page - 1) * 30 + record.index;
    const QString rel = QStringLiteral("uploads/icons/btn_%1_base_%2.png").arg(n).arg(t);
    const QString file = storageRootPath() + QLatin1Char('/') + rel;

    IconError error;
    bool saved = false;
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = {QString::fromLatin1(ImageResizeError::fileWriteDomain), 0,
                 QStringLiteral("The folder of %1 could not be created").arg(rel)};
    } else if (image.size() == QSize(iconSide, iconSide)) {
        // The preview is the icon: written as it stands, not cropped again.
        saved = IPU::writeIconPNG(image, file, &error);
    } else {
        // An unprocessed fallback still becomes a square icon.
        saved = IPU::saveIconPNG(QVariant(image), file, ImageSourceType::localFile, QSizeF(iconSide, iconSide),
                                 &error);
    }
    if (!saved) {
        logLine(QStringLiteral("Failed to save custom image: ") + error.localizedDescription());
        // Drops a crop still being worked on, whose result would otherwise cover the error.
        startJob();
        setPreview(IconPreviewState::makeError(QStringLiteral("Failed to save")));
        return false;
    }

    // An image of another size was cropped while saving, so the file is read back to cache the
    // icon as written. If that read fails, the unprocessed image is cached instead.
    const QImage written =
        image.size() == QSize(iconSide, iconSide) ? image : IPU::decodeImageFile(file, QSize(iconSide, iconSide));
    ImageCache::shared().store(written.isNull() ? image : written, rel);
    record.emoji.clear();
    record.iconPath = rel;
    // Raised around both calls, as either may lead to draftChanged. Without it the drawer would
    // start loading the icon it has just saved.
    writing_ = true;
    draft_.write(record);
    seenIconPath_ = record.iconPath;
    if (draft_.applyDraft)
        draft_.applyDraft();
    writing_ = false;
    if (close_)
        close_();
    return true;
}

} // namespace kestrune
