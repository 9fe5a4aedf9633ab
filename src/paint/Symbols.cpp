/*
 * Turns symbol names into filled paths, drawings and icons. A name is looked up in the registry,
 * whose entry builds the shape in a 24-unit box from a font glyph, from drawn parts or from both;
 * boxPath adjusts it to the weight and caches it, and symbolPath scales and moves a copy to where
 * it is wanted. The drawing functions and symbolIcon all go through symbolPath. The font, the
 * registry and the cache are made on first use and shared by all callers; a mutex guards the
 * cache, the only one that changes afterwards.
 */
#include "paint/Symbols.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPixmap>
#include <QMutexLocker>
#include <QPainterPathStroker>
#include <QRawFont>
#include <cmath>
#include <functional>
#include <map>

namespace kestrune::paint {

namespace {

// Every symbol is built once in a 24 x 24 box (the icon font's em), then scaled.
constexpr double kBox = 24.0;
const QPointF kMid(12, 12);

// When this file is absent, symbols made only of glyphs come out empty, while the drawn ones still
// work.
const QString kFontPath =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

struct IconFont {
    QRawFont raw;
    bool loaded = false;
};

// Runs the loading once, on the first call, and keeps the outcome even when it fails: a font
// installed later is not noticed until the program restarts.
const IconFont& iconFont()
{
    static const IconFont font = [] {
        IconFont f;
        if (!QFile::exists(kFontPath))
            return f;
        const int id = QFontDatabase::addApplicationFont(kFontPath);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            return f;
        QFont q(families.first());
        // One em is then 24 pixels, so glyph outlines arrive in box units and need no scaling.
        q.setPixelSize(int(kBox));
        f.raw = QRawFont::fromFont(q);
        // fromFont falls back to another family when the one asked for is missing.
        f.loaded = f.raw.isValid() && f.raw.familyName() == families.first();
        return f;
    }();
    return font;
}

// A glyph of the icon font in the box; its em square is the box, baseline at the bottom.
QPainterPath glyph(char32_t codepoint)
{
    const IconFont& f = iconFont();
    // An empty path stands for a missing glyph. It passes through the weight and placing steps
    // unharmed and draws nothing.
    if (!f.loaded || !f.raw.supportsCharacter(codepoint))
        return {};
    // Index 0 is a font's "missing glyph" shape, which must not pass for a symbol.
    const QList<quint32> idx = f.raw.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
    if (idx.isEmpty() || idx.first() == 0)
        return {};
    QPainterPath path = f.raw.pathForGlyph(idx.first());
    // Glyph outlines have their origin on the baseline with y pointing down, so what stands above
    // it is negative. With an ascent of 24, a point at -24 moves to 0, the top of the box.
    path.translate(0, f.raw.ascent());
    // TrueType outlines mark holes by the direction of their contours, which is what the winding
    // rule reads.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// The path scaled about the box's middle and moved so that middle lands on at.
QPainterPath placed(const QPainterPath& path, double scale, QPointF at = kMid, double turn = 0)
{
    // The calls apply to a point in reverse order: middle to the origin, scale, turn, then out to
    // at. With scale 0.5 and at (12, 12), the point (24, 12) becomes (12, 0), then (6, 0), and
    // lands on (18, 12).
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotate(turn);
    t.scale(scale, scale);
    t.translate(-kMid.x(), -kMid.y());
    return t.map(path);
}

// Merges the areas, where addPath would only append contours that can cancel each other out under
// the even-odd rule.
QPainterPath united(const QPainterPath& a, const QPainterPath& b) { return a.united(b); }

// Only the outline is taken from the pen, so its colour does not matter.
QPainterPath stroked(const QPainterPath& path, double width)
{
    return strokeOutline(path, makePen(Qt::black, width, Qt::RoundCap, Qt::RoundJoin));
}

// The outline grown (or, for a negative amount, shrunk) by amount box units on every side.
QPainterPath emboldened(const QPainterPath& path, double amount)
{
    if (amount == 0 || path.isEmpty())
        return path;
    // The rim is centred on the edge, so a width of twice the amount reaches that amount to either
    // side. An amount of 0.5 makes a stroke 2 units wide 3 wide, and -0.5 makes it 1 wide.
    const QPainterPath rim = stroked(path, 2 * std::abs(amount));
    return amount > 0 ? path.united(rim) : path.subtracted(rim);
}

// How far each weight moves a symbol's edges, in box units: the icon font's
// regular strokes are two units wide.
double weightAmount(FontWeight w)
{
    // Both edges of a stroke move, so Bold turns 2 units into 2.9 and UltraLight into 1. Regular
    // gives 0, for which emboldened returns the path untouched.
    switch (w) {
    case FontWeight::UltraLight: return -0.5;
    case FontWeight::Thin: return -0.4;
    case FontWeight::Light: return -0.25;
    case FontWeight::Regular: return 0;
    case FontWeight::Medium: return 0.15;
    case FontWeight::Semibold: return 0.3;
    case FontWeight::Bold: return 0.45;
    case FontWeight::Heavy: return 0.6;
    case FontWeight::Black: return 0.75;
    }
    // A value outside the enumerators is treated as Regular.
    return 0;
}

QPainterPath rect(const QRectF& r, double radius)
{
    return radius > 0 ? roundedRect(r, radius) : [&] {
        QPainterPath p;
        p.addRect(r);
        return p;
    }();
}

QPainterPath internalDrive()
{
    // The hole leaves a wall 2 units thick. The body keeps cutOut's even-odd rule, so the bar and
    // the disc added next fill because they lie inside the hole; moved over the wall or over each
    // other, they would blank out where they overlap.
    QPainterPath body = cutOut(rect(QRectF(2, 6, 20, 12), 3), rect(QRectF(4, 8, 16, 8), 1.5));
    body.addPath(rect(QRectF(6, 13, 8, 1.6), 0.8));
    body.addPath(circle({17, 13.8}, 1.2));
    return body;
}

QPainterPath badgePlusRadiowaves()
{
    // The wall is 1.8 units on every side, the same as the strokes of the plus and the waves.
    QPainterPath badge = cutOut(rect(QRectF(2, 5, 13, 14), 2.5), rect(QRectF(3.8, 6.8, 9.4, 10.4), 1.2));
    QPainterPath plus;
    plus.moveTo(8.5, 9);
    plus.lineTo(8.5, 15);
    plus.moveTo(5.5, 12);
    plus.lineTo(11.5, 12);
    QPainterPath waves;
    // Both arcs are centred on the badge's right edge and open to the right. The outer one,
    // stroked, reaches 15 + 8 + 0.9 = 23.9, just inside the box; a larger radius would leave it.
    waves.addPath(arc({15, 12}, 4.5, -40, 40));
    waves.addPath(arc({15, 12}, 8, -40, 40));
    return united(united(badge, stroked(plus, 1.8)), stroked(waves, 1.8));
}

QPainterPath gridTopLeftFilled()
{
    QPainterPath grid;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cells start at 2.5, 9.3 and 16.1 with gaps of 1.4, and the last ends at 21.5, so the
            // margin is 2.5 on both sides.
            const QRectF cell(2.5 + c * 6.8, 2.5 + r * 6.8, 5.4, 5.4);
            // The new path's default even-odd rule keeps the holes of the hollow cells open.
            grid.addPath(r == 0 && c == 0 ? rect(cell, 1) : cutOut(rect(cell, 1), rect(cell.adjusted(1.2, 1.2, -1.2, -1.2), 0.4)));
        }
    return grid;
}

QPainterPath powerCircleFill()
{
    // Clockwise from 300 to 240 degrees is a sweep of 300. The missing 60 are centred on 12
    // o'clock, where the upright bar goes.
    QPainterPath sym = arc({12, 12.8}, 6, 300, 240);
    sym.moveTo(12, 5);
    sym.lineTo(12, 11.5);
    return circle(kMid, 11).subtracted(stroked(sym, 2.2));
}

QPainterPath sliderBelowRectangle()
{
    // The wall is 1.8 thick, like the track. With its round caps the track runs from 2.1 to 21.9,
    // level with the rectangle's outer sides.
    QPainterPath out = cutOut(rect(QRectF(2.1, 1.6, 19.8, 12.8), 3.4), rect(QRectF(3.9, 3.4, 16.2, 9.2), 1.6));
    QPainterPath track;
    track.moveTo(3, 19);
    track.lineTo(21, 19);
    return united(out, united(stroked(track, 1.8), circle({9, 19}, 2.6)));
}

QPainterPath networkBadgeShield()
{
    // The globe is lines only: circle, meridian and equator become an area when stroked at the
    // end.
    QPainterPath globe;
    globe.addPath(circle({10, 10}, 8));
    QPainterPath meridian;
    meridian.addEllipse(QPointF(10, 10), 3.5, 8);
    globe.addPath(meridian);
    globe.moveTo(2, 10);
    globe.lineTo(18, 10);
    QPainterPath shield;
    shield.moveTo(17, 12);
    shield.lineTo(22.5, 14);
    shield.cubicTo(22.5, 19, 20, 21.5, 17, 23);
    shield.cubicTo(14, 21.5, 11.5, 19, 11.5, 14);
    shield.closeSubpath();
    // The right half of the shield, closed by a straight line up x = 17. Filled, it leaves the
    // left half open within the rim.
    QPainterPath half;
    half.moveTo(17, 12);
    half.lineTo(22.5, 14);
    half.cubicTo(22.5, 19, 20, 21.5, 17, 23);
    half.closeSubpath();
    // The shield sits on the globe: the globe's lines stop at its edge.
    const QPainterPath rim = stroked(shield, 1.3);
    // The whole shield is taken out of the globe, not just its rim, or the globe's lines would
    // show through the open half.
    return united(stroked(globe, 1.5).subtracted(shield.united(rim)), united(rim, half));
}

// The source is a text telling where the shape comes from, handed out by symbolSource. The shape
// is a function, so filling the registry neither loads the font nor builds a path.
struct Entry {
    QString source;
    std::function<QPainterPath()> build;
};

// The glyph is chosen by cp alone; the name goes into the source text and is not checked against
// the font.
Entry fromGlyph(const char* material, char32_t cp)
{
    return {QStringLiteral("glyph %1").arg(QLatin1String(material)), [cp] { return glyph(cp); }};
}

// Material codepoints as the package's codepoint list gives them.
enum : char32_t {
    kAlarm = 0xe855, kWifiTetheringOff = 0xf087, kCropSquare = 0xe3c6, kReplay = 0xe042,
    kArrowDownward = 0xe5db, kArrowCircleDown = 0xf181, kArrowBack = 0xe5c4, kArrowForward = 0xe5c8,
    kSync = 0xe627, kArrowUpward = 0xe5d8, kOpenWith = 0xe89f, kOpenInFull = 0xf1ce, kOpenInNew = 0xe89e,
    kBatteryFull = 0xe1a4, kCable = 0xefe6, kPhotoCamera = 0xe412, kCropFree = 0xe3c2, kCheckCircle = 0xe86c,
    kExpandMore = 0xe5cf, kChevronRight = 0xe5cc, kSchedule = 0xe8b5, kError = 0xe000, kMemory = 0xe322,
    kAdsClick = 0xe762, kDesktopAccessDisabled = 0xe99d, kContentPaste = 0xe14f, kAssignment = 0xe85d,
    kContentCopy = 0xe14d, kDescription = 0xe873, kWarning = 0xe002, kLocalFireDepartment = 0xef55,
    kFolder = 0xe2c7, kSettings = 0xe8b8, kLanguage = 0xe894, kInfoOutline = 0xe88f, kTabletMac = 0xe331,
    kSendToMobile = 0xf05c, kTablet = 0xe32f, kKeyboard = 0xe312, kLaptopMac = 0xe320, kShield = 0xe9e0,
    kLock = 0xe897, kDeveloperBoard = 0xe30d, kPalette = 0xe40a, kPhoto = 0xe410, kPlayArrow = 0xe037,
    kAdd = 0xe145, kPowerSettingsNew = 0xe8ac, kQrCode = 0xef6b, kRadioButtonChecked = 0xe837,
    kCompress = 0xe94d, kExplore = 0xe87a, kAutoAwesome = 0xe65f, kVolumeUp = 0xe050,
    kSystemUpdateAlt = 0xe8d7, kIosShare = 0xe6b8, kSquare = 0xeb36, kViewModule = 0xe8f0, kApps = 0xe5c3,
    kWindow = 0xf088, kStar = 0xe838, kStopCircle = 0xef71, kLightMode = 0xe518, kTimer = 0xe425,
    kDelete = 0xe872, kGraphicEq = 0xe1b8, kWifi = 0xe63e, kClose = 0xe5cd, kHighlightOff = 0xe888,
    kSearch = 0xe8b6, kCancel = 0xe5c9, kCheck = 0xe5ca, kEdit = 0xe3c9,
};

const std::map<QString, Entry>& registry()
{
    // Filled on first use and not changed afterwards, so it is read without a lock. Some names
    // share a glyph, such as gearshape and gearshape.fill. If a name were listed twice, the first
    // entry would win.
    static const std::map<QString, Entry> r = {
        {"alarm", fromGlyph("alarm", kAlarm)},
        {"antenna.radiowaves.left.and.right.slash", fromGlyph("wifi_tethering_off", kWifiTetheringOff)},
        {"app", fromGlyph("crop_square", kCropSquare)},
        {"arrow.counterclockwise", fromGlyph("replay", kReplay)},
        {"arrow.counterclockwise.circle.fill",
         {"composed: a disc with replay cut out",
          [] { return circle(kMid, 11).subtracted(placed(glyph(kReplay), 0.62)); }}},
        {"arrow.down", fromGlyph("arrow_downward", kArrowDownward)},
        {"arrow.down.circle.fill", fromGlyph("arrow_circle_down", kArrowCircleDown)},
        {"arrow.left", fromGlyph("arrow_back", kArrowBack)},
        {"arrow.right", fromGlyph("arrow_forward", kArrowForward)},
        {"arrow.triangle.2.circlepath", fromGlyph("sync", kSync)},
        {"arrow.up", fromGlyph("arrow_upward", kArrowUpward)},
        {"arrow.up.and.down.and.arrow.left.and.right", fromGlyph("open_with", kOpenWith)},
        {"arrow.up.left.and.arrow.down.right", fromGlyph("open_in_full", kOpenInFull)},
        {"arrow.up.right.square", fromGlyph("open_in_new", kOpenInNew)},
        {"badge.plus.radiowaves.right", {"drawn", badgePlusRadiowaves}},
        {"battery.100",
         {"composed: battery_full turned to lie on its side", [] { return placed(glyph(kBatteryFull), 1, kMid, 90); }}},
        {"cable.connector", fromGlyph("cable", kCable)},
        {"camera", fromGlyph("photo_camera", kPhotoCamera)},
        {"camera.viewfinder",
         {"composed: photo_camera inside crop_free",
          [] { return united(glyph(kCropFree), placed(glyph(kPhotoCamera), 0.5)); }}},
        {"checkmark", fromGlyph("check", kCheck)},
        {"checkmark.circle.fill", fromGlyph("check_circle", kCheckCircle)},
        // At button sizes the font's two-unit chevrons read faint: they are drawn a unit bolder.
        {"chevron.down",
         {"composed: expand_more, a unit bolder", [] { return emboldened(glyph(kExpandMore), 0.5); }}},
        {"chevron.right",
         {"composed: chevron_right, a unit bolder", [] { return emboldened(glyph(kChevronRight), 0.5); }}},
        {"clock", fromGlyph("schedule", kSchedule)},
        {"clock.badge.exclamationmark",
         {"composed: schedule with an error badge",
          [] {
              // The badge's box is 24 * 0.48 = 11.52 wide, or 5.76 to each side of its middle. The
              // hole of radius 6.2 cut from the clock therefore leaves a thin gap round it.
              const QPointF badge(18.5, 5.5);
              // At 0.9 about (11, 13) the clock's box spans 0.2 to 21.8 across and 2.2 to 23.8
              // down: shifted away from the badge yet still inside the symbol's box.
              QPainterPath clock = placed(glyph(kSchedule), 0.9, {11, 13}).subtracted(circle(badge, 6.2));
              return united(clock, placed(glyph(kError), 0.48, badge));
          }}},
        {"cpu", fromGlyph("memory", kMemory)},
        {"cursorarrow.click.2", fromGlyph("ads_click", kAdsClick)},
        {"display.slash", fromGlyph("desktop_access_disabled", kDesktopAccessDisabled)},
        {"doc.on.clipboard", fromGlyph("content_paste", kContentPaste)},
        {"doc.on.clipboard.fill", fromGlyph("assignment", kAssignment)},
        {"doc.on.doc", fromGlyph("content_copy", kContentCopy)},
        {"doc.text", fromGlyph("description", kDescription)},
        {"dot.square",
         {"composed: crop_square with a dot", [] { return united(glyph(kCropSquare), circle(kMid, 2.6)); }}},
        {"exclamationmark.triangle.fill", fromGlyph("warning", kWarning)},
        {"flame.fill", fromGlyph("local_fire_department", kLocalFireDepartment)},
        {"folder", fromGlyph("folder", kFolder)},
        {"gearshape", fromGlyph("settings", kSettings)},
        {"gearshape.fill", fromGlyph("settings", kSettings)},
        {"globe", fromGlyph("language", kLanguage)},
        {"info.circle", fromGlyph("info_outline", kInfoOutline)},
        {"internaldrive", {"drawn", internalDrive}},
        {"ipad", fromGlyph("tablet_mac", kTabletMac)},
        {"ipad.and.arrow.forward", fromGlyph("send_to_mobile", kSendToMobile)},
        {"ipad.landscape", fromGlyph("tablet", kTablet)},
        {"keyboard", fromGlyph("keyboard", kKeyboard)},
        {"laptopcomputer", fromGlyph("laptop_mac", kLaptopMac)},
        {"lock.shield",
         {"composed: shield with lock cut out",
          [] { return glyph(kShield).subtracted(placed(glyph(kLock), 0.5, {12, 11.5})); }}},
        {"magnifyingglass", fromGlyph("search", kSearch)},
        {"memorychip", fromGlyph("developer_board", kDeveloperBoard)},
        {"network", fromGlyph("language", kLanguage)},
        {"network.badge.shield.half.filled", {"drawn", networkBadgeShield}},
        {"paintpalette.fill", fromGlyph("palette", kPalette)},
        {"pencil", fromGlyph("edit", kEdit)},
        {"photo", fromGlyph("photo", kPhoto)},
        {"play.fill", fromGlyph("play_arrow", kPlayArrow)},
        {"plus.viewfinder",
         {"composed: add inside crop_free", [] { return united(glyph(kCropFree), placed(glyph(kAdd), 0.6)); }}},
        {"power", fromGlyph("power_settings_new", kPowerSettingsNew)},
        {"power.circle.fill", {"drawn", powerCircleFill}},
        {"qrcode", fromGlyph("qr_code", kQrCode)},
        {"record.circle", fromGlyph("radio_button_checked", kRadioButtonChecked)},
        {"rectangle.compress.vertical", fromGlyph("compress", kCompress)},
        {"safari", fromGlyph("explore", kExplore)},
        {"safari.fill", fromGlyph("explore", kExplore)},
        {"slider.horizontal.below.rectangle", {"drawn", sliderBelowRectangle}},
        {"sparkles", fromGlyph("auto_awesome", kAutoAwesome)},
        {"speaker.wave.3", fromGlyph("volume_up", kVolumeUp)},
        {"square.and.arrow.down", fromGlyph("system_update_alt", kSystemUpdateAlt)},
        {"square.and.arrow.up", fromGlyph("ios_share", kIosShare)},
        {"square.fill", fromGlyph("square", kSquare)},
        {"square.grid.3x2.fill", fromGlyph("view_module", kViewModule)},
        {"square.grid.3x3.fill", fromGlyph("apps", kApps)},
        {"square.grid.3x3.topleft.filled", {"drawn", gridTopLeftFilled}},
        {"square.split.2x2", fromGlyph("window", kWindow)},
        {"star.fill", fromGlyph("star", kStar)},
        {"stop.circle.fill", fromGlyph("stop_circle", kStopCircle)},
        {"sun.max", fromGlyph("light_mode", kLightMode)},
        {"timer", fromGlyph("timer", kTimer)},
        {"trash", fromGlyph("delete", kDelete)},
        {"trash.fill", fromGlyph("delete", kDelete)},
        {"viewfinder", fromGlyph("crop_free", kCropFree)},
        {"waveform", fromGlyph("graphic_eq", kGraphicEq)},
        {"wifi", fromGlyph("wifi", kWifi)},
        {"xmark", fromGlyph("close", kClose)},
        {"xmark.circle", fromGlyph("highlight_off", kHighlightOff)},
        {"xmark.circle.fill", fromGlyph("cancel", kCancel)},
    };
    return r;
}

// Built symbols in the box, made on first use for each weight.
QPainterPath boxPath(const QString& name, FontWeight weight)
{
    static QMutex mutex;
    static QHash<QString, QPainterPath> built;
    // Unknown names leave before the cache, so they never add entries to it.
    const auto it = registry().find(name);
    if (it == registry().end())
        return {};
    const QString key = name + QLatin1Char('/') + QString::number(int(weight));
    // Held while building too, so two threads asking for the same symbol build it once. The mutex
    // is not recursive: an entry's build function must not call boxPath, or it would wait for
    // itself.
    QMutexLocker lock(&mutex);
    auto cached = built.constFind(key);
    if (cached != built.constEnd())
        return *cached;
    // The weight is applied to the finished shape and adds to any thickening in its entry:
    // chevron.down in Bold moves each edge by 0.5 + 0.45. An empty result is kept as well.
    const QPainterPath path = emboldened(it->second.build(), weightAmount(weight));
    built.insert(key, path);
    return path;
}

} // namespace

// Tells whether the name is registered, not whether its glyph could be loaded.
bool hasSymbol(const QString& name) { return registry().count(name) > 0; }

// The registry is a sorted map, so the names come out in order.
QStringList symbolNames()
{
    QStringList names;
    for (const auto& [name, entry] : registry())
        names.append(name);
    return names;
}

QString symbolFontPath() { return kFontPath; }

// Loads the font if nothing has asked for it yet.
bool symbolFontLoaded() { return iconFont().loaded; }

QString symbolSource(const QString& name)
{
    const auto it = registry().find(name);
    // An unknown name gives a null string.
    return it == registry().end() ? QString() : it->second.source;
}

QPainterPath symbolPath(const QString& name, double fontSize, QPointF center, FontWeight weight)
{
    // Size 24 centred on (12, 12) is the case where placing changes nothing; size 12 scales the
    // box by 0.5.
    const QPainterPath path = boxPath(name, weight);
    if (path.isEmpty() || !(fontSize > 0))
        return {};
    // Placing by the identity would hand out the kept path itself.
    return unshared(placed(path, fontSize / kBox, center));
}

bool drawSymbol(QPainter& p, const QString& name, QPointF center, double fontSize, const QColor& color,
                FontWeight weight)
{
    if (!hasSymbol(name))
        return false;
    // From here the answer is true even if the path is empty, as with a missing font or a size of
    // 0: the result reports a known name, not painted pixels.
    const QPainterPath path = symbolPath(name, fontSize, center, weight);
    if (!path.isEmpty()) {
        // Keeps the antialiasing hint from staying on the caller's painter.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, color);
        p.restore();
    }
    return true;
}

bool drawSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color, FontWeight weight)
{
    // The shorter side sets the size, so in a 40 x 20 rectangle the symbol's box is 20 wide and
    // centred.
    return drawSymbol(p, name, rect.center(), std::min(rect.width(), rect.height()), color, weight);
}

QIcon symbolIcon(const QString& name, double size, const QColor& color, FontWeight weight)
{
    if (!hasSymbol(name) || !(size > 0))
        return {};
    QIcon icon;
    for (const int dpr : {1, 2}) {
        // Rounded up so a fractional size is not cut off: 15.5 gives 16 pixels at ratio 1 and 31
        // at ratio 2.
        QPixmap pixmap(QSize(int(std::ceil(size * dpr)), int(std::ceil(size * dpr))));
        // Must be set before the painter opens; then both pixmaps are painted in points, with the
        // same rectangle.
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        drawSymbol(p, name, QRectF(0, 0, size, size), color, weight);
        // Painting has to end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kestrune::paint
