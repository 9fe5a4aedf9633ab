/*
 * Renders registered faces to PNG files for viewing: one picture per face and one or more sheets
 * per family. renderFaceGallery() sorts a family's entries onto pages by sheetSize(), has
 * drawEntry() draw each on its own canvas, saves that and copies it onto the sheet. drawEntry()
 * gets every sample from renderFace(), which also works alone. The size functions and drawEntry()
 * compute the same layout separately, so a change to gaps, captions or columns has to be made in
 * both.
 */
#include "widgets/FaceGallery.h"

#include "paint/Fonts.h"
#include "paint/MonotonicClock.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

constexpr double kGap = 12;
constexpr double kCaption = 22;
constexpr double kSheetPixelLimit = 16.0 * 1024 * 1024;  // 64 MB a sheet
const QColor kBackground(8, 8, 12);
// Light compression: the gallery is for looking at, and encoding its
// pictures at the default level takes most of its time.
constexpr int kPngQuality = 80;
const QColor kCell(18, 18, 24);

std::vector<FaceInputs> samplesOf(const FaceEntry& e)
{
    // A face without samples is shown once with default inputs. The list is thus never empty,
    // which keeps the column count in ratioGroup() above zero.
    return e.samples.empty() ? std::vector<FaceInputs> {FaceInputs {}} : e.samples;
}

// At least 1, because drawEntry() divides by it.
int columnsOf(const FaceEntry& e) { return std::max(1, e.sampleColumns); }

// One sample: each preview size side by side.
QSizeF sampleBlock(const FaceEntry& e)
{
    // Sizes of 100x100 and 200x150 give 112 + 212 = 324 by 150 + 12 = 162; the gap after the last
    // size also parts neighbouring samples.
    double w = 0, h = 0;
    for (const QSizeF& s : e.previewSizes) {
        w += s.width() + kGap;
        h = std::max(h, s.height());
    }
    return {w, h + kGap};
}

// Every face is shown at each of these ratios side by side, a group of its
// samples per ratio under a caption that names it: blur and clipping show
// at once. A ratio below the sheet's is magnified pixel for pixel.
constexpr double kRatios[] = {1.0, 2.0};

// One ratio's samples.
QSizeF ratioGroup(const FaceEntry& e)
{
    const QSizeF block = sampleBlock(e);
    const int count = int(samplesOf(e).size());
    // No more columns than samples, so a short list does not widen the sheet. Five samples in
    // three columns take (5 + 2) / 3 = 2 rows; with blocks of 324x162 the group is 972 by 22 + 324
    // = 346.
    const int columns = std::min(columnsOf(e), count);
    const int rows = (count + columns - 1) / columns;
    return {columns * block.width(), kCaption + rows * block.height()};
}

QSizeF sheetSize(const FaceEntry& e)
{
    const QSizeF group = ratioGroup(e);
    // A group of 972x346 gives 12 + 2 * (972 + 12) = 1980 by 22 + 12 + 346 = 380. The minimum
    // width leaves room for the name above a small face.
    const double w = kGap + std::size(kRatios) * (group.width() + kGap);
    const double h = kCaption + kGap + group.height();
    return {std::max(w, 240.0), h};
}

void drawEntry(QPainter& p, const FaceRegistry& registry, const FaceEntry& e, QPointF origin)
{
    p.setPen(QColor(255, 149, 0));
    p.setFont(paint::font(paint::FontDesign::Monospaced, 13, paint::FontWeight::Bold));
    p.drawText(QRectF(origin.x() + kGap, origin.y(), 600, kCaption), Qt::AlignLeft | Qt::AlignVCenter, e.name);
    const QSizeF block = sampleBlock(e);
    const std::vector<FaceInputs> samples = samplesOf(e);
    double left = origin.x() + kGap;
    for (const double ratio : kRatios) {
        const double top = origin.y() + kCaption + kGap;
        p.setPen(QColor(160, 160, 170));
        p.setFont(paint::font(paint::FontDesign::Monospaced, 11, paint::FontWeight::Regular));
        p.drawText(QRectF(left, top, 600, kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("ratio %1").arg(ratio));
        for (size_t i = 0; i < samples.size(); ++i) {
            // Samples fill row by row: with three columns, index 4 goes to column 1, row 1.
            const int column = int(i % size_t(columnsOf(e))), row = int(i / size_t(columnsOf(e)));
            double x = left + column * block.width();
            const double y = top + kCaption + row * block.height();
            for (const QSizeF& s : e.previewSizes) {
                const QRectF cell(QPointF(x, y), s);
                p.fillRect(cell, kCell);
                // The image is null when the registry makes no face for these inputs; the cell
                // then shows only its background.
                const QImage img = renderFace(registry, e.name, samples[i], s, ratio);
                p.save();
                // Without smoothing, a ratio 1 picture on a sheet of ratio 2 turns each pixel into
                // a sharp 2x2 block.
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                // Drawn at the image's own size, not the cell's: a width of 33.5 at ratio 1 was
                // rounded up to 34 pixels, and squeezing those into 33.5 would distort them.
                p.drawImage(QRectF(cell.topLeft(), img.deviceIndependentSize()), img, QRectF(img.rect()));
                p.restore();
                x += s.width() + kGap;
            }
        }
        left += ratioGroup(e).width() + kGap;
    }
}

QImage canvas(QSizeF size, double dpr)
{
    QImage img(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(kBackground);
    return img;
}

QString fileSafe(QString name)
{
    // Slashes are replaced too, so a name cannot point into another folder.
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-')
            c = u'_';
    return name;
}

} // namespace

QImage renderFace(const FaceRegistry& registry, const QString& name, const FaceInputs& inputs, QSizeF size,
                  double dpr, paint::LayerCache& cache)
{
    // An unknown face yields a null image, which callers can test for.
    const std::unique_ptr<WidgetFace> face = registry.make(name, inputs);
    if (!face)
        return {};
    QImage img(QSize(std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr)))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    // A new clock and state for every picture, so no animation carries over from one sample to the
    // next; only the layer cache is shared.
    paint::SteppedClock clock;
    FaceState state(clock);
    state.setLook(name);
    FaceContext ctx(state, cache);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    face->paint(p, QRectF(QPointF(0, 0), size), ctx);
    return img;
}

QStringList renderFaceGallery(const FaceRegistry& registry, const QString& folder, double dpr)
{
    // Lists only files that were really saved: a failed save is left out without stopping the
    // rest, and a folder that cannot be made gives an empty list.
    QStringList written;
    if (!QDir().mkpath(folder))
        return written;
    paint::ensureFontsLoaded();
    // Qt's image reader refuses pictures of more than 128 MB, so a family
    // too large for one sheet goes on to sheet_<family>_2.png and so on.
    const double budget = kSheetPixelLimit / (dpr * dpr);
    for (const QString& family : registry.families()) {
        std::vector<std::vector<const FaceEntry*>> pages(1);
        double pageW = 0, pageH = 0;
        for (const FaceEntry* e : registry.entries()) {
            if (e->family != family)
                continue;
            const QSizeF s = sheetSize(*e);
            // A page costs its widest entry times the sum of heights. At dpr 2 the budget is
            // 16777216 / 4 = 4194304: five entries of 1980x380 take 3762000 and fit, a sixth would
            // make 4514400 and opens a new page. An empty page takes its entry whatever the size,
            // so an oversized one does not leave a blank sheet before it.
            if (!pages.back().empty() && std::max(pageW, s.width()) * (pageH + s.height()) > budget) {
                pages.emplace_back();
                pageW = pageH = 0;
            }
            pages.back().push_back(e);
            pageW = std::max(pageW, s.width());
            pageH += s.height();
        }
        for (size_t page = 0; page < pages.size(); ++page) {
            double sheetW = 0, sheetH = 0;
            for (const FaceEntry* e : pages[page]) {
                sheetW = std::max(sheetW, sheetSize(*e).width());
                sheetH += sheetSize(*e).height();
            }
            QImage sheet = canvas({sheetW, sheetH}, dpr);
            double y = 0;
            for (const FaceEntry* e : pages[page]) {
                const QSizeF s = sheetSize(*e);
                QImage one = canvas(s, dpr);
                {
                    // The inner block ends this painter before the picture is saved and copied to
                    // the sheet.
                    QPainter p(&one);
                    p.setRenderHint(QPainter::Antialiasing);
                    drawEntry(p, registry, *e, {0, 0});
                }
                const QString file = folder + u'/' + fileSafe(e->name) + QStringLiteral(".png");
                if (one.save(file, "PNG", kPngQuality))
                    written << file;
                QPainter(&sheet).drawImage(QPointF(0, y), one);
                // Counted in logical units like sheetSize(), since both images carry the same
                // pixel ratio.
                y += s.height();
            }
            const QString suffix = page == 0 ? QString() : u'_' + QString::number(page + 1);
            const QString file = folder + QStringLiteral("/sheet_") + fileSafe(family) + suffix + QStringLiteral(".png");
            if (sheet.save(file, "PNG", kPngQuality))
                written << file;
        }
    }
    return written;
}

} // namespace kestrune
