/*
 * Gives the gallery sample drawings of the editor's PAD faces, grid cells and debounce chips. Each
 * sample class reads its inputs from in_ when it paints, so one class serves every sample listed
 * with it. registerEditorFaces builds those inputs, mostly through pad(), pairs them with a
 * factory and sizes in add(), and hands the entry to the registry. The cell samples run a real
 * DraggableButtonGridCell, while the padFace samples fill in a ButtonCellContentView directly.
 * Apart from the picture in samplePicture(), the samples here share no drawing of their own
 * between paints.
 */
#include "editor/EditorGallery.h"

#include "editor/ButtonCellContentView.h"
#include "editor/DebounceBtn.h"
#include "editor/DraggableButtonGridCell.h"
#include "editor/EmptyPadFace.h"
#include "editor/GridCellLooks.h"
#include "paint/Gradients.h"
#include "widgets/preview/ColorTokens.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

// A picture for faces that show one: a dusk gradient with a sun.
QImage samplePicture()
{
    // Drawn on the first call only. Initialising a local static is thread-safe, and the QImage
    // returned by value shares its pixels until someone changes it.
    static const QImage picture = [] {
        QImage img(384, 256, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(img.rect(), paint::linearGradient(QRectF(img.rect()), {0, 0}, {0, 1},
                                                     {{0, QColor(40, 30, 90)}, {1, QColor(255, 120, 60)}}));
        p.setBrush(QColor(255, 220, 120));
        p.setPen(Qt::NoPen);
        // The sun is centred across the 384 wide picture and spans y 110 to 230, so it stays whole
        // within the height of 256.
        p.drawEllipse(QPointF(192, 170), 60, 60);
        return img;
    }();
    return picture;
}

// The face as the icon renders it: the face palette.
class PadFaceSample : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override
    {
        ButtonCellContentView face;
        face.emoji = in_.pad.emoji;
        face.label = in_.pad.label;
        face.textColor = paletteColor(in_.pad.iconColor, Qt::white);
        face.bgColor = paletteColor(in_.pad.fillColor, Qt::transparent);
        // The path only says that a picture is wanted; it is not opened here, so the sample needs
        // no file on disk.
        if (in_.pad.iconPath)
            face.customImage = samplePicture();
        face.isTrackpad = cellLooks::isTrackpad(in_.pad);
        face.width = rect.width();
        face.height = rect.height();
        face.paint(p, rect.topLeft());
    }
};

class EmptyFaceSample : public InputsFace {
public:
    using InputsFace::InputsFace;
    // The face is sized by the shorter side, so it fits a rectangle that is not square. The ground
    // goes down first because the face is drawn over it.
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override
    {
        p.fillRect(rect, QColor(0x22, 0x22, 0x22));
        drawEmptyPadFace(p, rect.center(), std::min(rect.width(), rect.height()), in_.pad.index);
    }
};

// A grid cell in one state, inset so its outline and drop scale show.
template <GridCellState (*State)()>
class CellSample : public InputsFace {
public:
    using InputsFace::InputsFace;
    // Each paint makes a cell and drops it again, so no animation state carries over. The repaint
    // function is empty, as there is no widget to refresh, and the layers go to the cache of the
    // caller's context.
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        DraggableButtonGridCell cell([] {}, paint::Ticker::shared(), FaceRegistry::shared(), ctx.cache);
        // At 143.5 x 143.5 the margin is 17.22 on each side, which leaves a cell of 109.06.
        const double m = 0.12 * std::min(rect.width(), rect.height());
        cell.paint(p, rect.adjusted(m, m, -m, -m), in_.pad, State());
    }
};

// These are functions because CellSample takes a function pointer as its template argument, which
// makes each state a type of its own. The braces fill GridCellState by position, so reordering its
// fields would change what the samples show.
GridCellState idle() { return {}; }
GridCellState selected() { return {true, false, false, std::nullopt, false}; }
GridCellState dropTarget() { return {false, false, true, std::nullopt, false}; }
GridCellState dragSource() { return {false, true, false, std::nullopt, false}; }
GridCellState controlPanel() { return {true, false, false, QString("CTRL"), false}; }

// The eight chips of the debounce row; the sample's value is the row's limit.
class DebounceRowSample : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override
    {
        std::optional<int64_t> debounce = in_.pad.debounceMs;
        const double gap = 4, n = double(DebounceBtn::kChoices.size());
        // Eight chips have seven gaps: in a row 360 wide each chip gets (360 - 28) / 8 = 41.5, and
        // the last one ends exactly at the right edge.
        const double w = (rect.width() - gap * (n - 1)) / n;
        const double y = rect.center().y() - DebounceBtn::kHeight / 2;
        for (size_t i = 0; i < DebounceBtn::kChoices.size(); ++i)
            DebounceBtn {DebounceBtn::kChoices[i], debounce, int64_t(in_.value)}.paint(
                p, QRectF(rect.left() + double(i) * (w + gap), y, w, DebounceBtn::kHeight));
    }
};

// A null fill, border or icon colour leaves the record's default in place, whereas emoji and label
// are always set, if only to an empty text.
FaceInputs pad(const char* url, const char* emoji = "", const char* fill = nullptr, const char* border = nullptr,
               const char* icon = nullptr, const char* label = "")
{
    FaceInputs in;
    in.pad.page = 1;
    in.pad.index = 6;
    in.pad.actionURL = QString::fromUtf8(url);
    in.pad.emoji = QString::fromUtf8(emoji);
    in.pad.label = QString::fromUtf8(label);
    if (fill)
        in.pad.fillColor = QString::fromUtf8(fill);
    if (border)
        in.pad.borderColor = QString::fromUtf8(border);
    if (icon)
        in.pad.iconColor = QString::fromUtf8(icon);
    return in;
}

void add(FaceRegistry& r, const char* name, FaceFactory make, std::vector<FaceInputs> samples,
         std::vector<QSizeF> sizes = {QSizeF(143.5, 143.5)})
{
    FaceEntry e;
    e.name = QStringLiteral("editor.") + QLatin1String(name);
    e.family = QStringLiteral("editor");
    e.make = std::move(make);
    e.samples = std::move(samples);
    e.previewSizes = std::move(sizes);
    r.add(std::move(e));
}

} // namespace

void registerEditorFaces(FaceRegistry& registry)
{
    FaceInputs picture = pad("https://example.com", "DUSK", nullptr, nullptr, "system-white");
    picture.pad.iconPath = QStringLiteral("uploads/icons/sample.png");
    // The doubled backslashes put a backslash and an n into the text rather than a line break, so
    // the face receives both characters.
    add(registry, "padFace", faceFactory<PadFaceSample>(),
        {pad("", "🔥", "active-red"), pad("", "VOL|UP\\n<|>", "ocean-blue"),
         pad("", "<s:30>A\\nB\\nC", "purple-neon", nullptr, "caution-yellow"),
         pad("sys://trackpad?expand=3x3", "👆🏽", "system-black"), picture},
        {QSizeF(143.5, 143.5), QSizeF(256, 256)});
    // These inputs are built by hand because pad() fixes the index at 6.
    add(registry, "emptyFace", faceFactory<EmptyFaceSample>(),
        {[] { FaceInputs in; in.pad.index = 0; return in; }(), [] { FaceInputs in; in.pad.index = 29; return in; }()},
        {QSizeF(76.8, 76.8), QSizeF(143.5, 143.5)});

    // The samples below pick from this list by position (1 and 3), so a new entry belongs at the
    // end.
    const std::vector<FaceInputs> faces = {
        pad("https://example.com"), pad("https://example.com", "🎧", "go-green", "ocean-blue"),
        pad("", "", nullptr, "clear"),
        pad("sys://monitor/cpu?format=ring", "", "system-black", nullptr, "ocean-blue", "CPU"),
        pad("sys://knob/dimmer?target=2&type=vl_blue", "", "system-black"),
        pad("sys://volume?type=rotary2", "", "system-black", nullptr, "ocean-blue", "VOL")};
    add(registry, "cell.idle", faceFactory<CellSample<idle>>(), faces);
    add(registry, "cell.selected", faceFactory<CellSample<selected>>(), {faces[1], faces[3]});
    add(registry, "cell.dropTarget", faceFactory<CellSample<dropTarget>>(), {faces[1]});
    add(registry, "cell.dragSource", faceFactory<CellSample<dragSource>>(), {faces[1]});
    add(registry, "cell.modeHint", faceFactory<CellSample<controlPanel>>(), {pad("sys://control", "⌘", "caution-amber")});

    FaceInputs none = pad("");
    FaceInputs limited = pad("");
    // The choice of 500 lies above the row's limit of 300, while the other sample sets neither.
    limited.pad.debounceMs = 500;
    limited.value = 300;
    add(registry, "debounceChips", faceFactory<DebounceRowSample>(), {none, limited}, {QSizeF(360, 40)});
}

} // namespace kestrune
