#pragma once
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrune {

// Fits an image into a target of W x H points. Strategies never fail: where
// a step cannot be done they return a simpler image, which the caller
// stretches over the target canvas. A target that is zero, negative or not
// finite gives a null image. Stateless; safe on any thread.
class ImageCropStrategy {
public:
    virtual ~ImageCropStrategy() = default;
    virtual QImage crop(const QImage& image, const QSizeF& target) const = 0;
};

// Id 1: fills the target with the centred part of the image, Lanczos-resampled.
class SquareCenterCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
    // The fill rectangle in pixel space (y down) for an iw x ih bitmap.
    static QRectF fillRect(const QSizeF& pixels, const QSizeF& target);
};

// Id 2: the whole image, fitted and centred on the corner colour.
class LetterboxCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 3: natural size, centred on the corner colour; a large image is cut to its centre.
class CenterOriginalCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 4: the greatest whole-number enlargement that fits, nearest neighbour.
class PixelArtScaleCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 5: the image repeated edge to edge from the lower-left corner, so that
// partial tiles fall on the top and right edges.
class RepeatTileCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 6: four copies of the fill of the image at half the target size.
class GridTileCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 7: one tile exactly in the centre, the grid continued to every edge.
class CenterAnchorTileCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 8: the whole image stretched over the whole target.
class ForceStretchCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
};

// Id 9 (automatic only, for application icons): the central 1 / 1.35 of the
// fill rectangle, raised by 1.75 % of its height, enlarged to the target.
class AppIconCropStrategy final : public ImageCropStrategy {
public:
    QImage crop(const QImage& image, const QSizeF& target) const override;
    static QRectF cutRect(const QSizeF& pixels, const QSizeF& target);
};

// One row of the crop mode catalogue that the icon drawer offers (ids 1-8).
struct CropModeOption {
    qint64 id;
    QString label;
    QString symbol;
};
const QList<CropModeOption>& cropModeCatalogue();

// The strategy of ids 1-9; null for any other id.
const ImageCropStrategy* cropStrategyForModeId(qint64 id);

} // namespace kestrune
