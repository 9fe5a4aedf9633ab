#pragma once
#include "model/ButtonConfig.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kestrune {

// What the PAD editor decides without a window: the unsaved-changes test,
// the record side of a save, the console dump of a selection, the editor's
// keys. Pure functions.
struct EditorRules {
    EditorRules() = delete;

    // ---- the unsaved-changes test ----------------------------------------
    // Trimmed; absent, empty and "clear" all read as the empty text.
    static QString normalizedFieldText(const std::optional<QString>& text);
    // An action URL that stands for no action on PAD id: blank, a bare
    // "sys://control", "sys://monitor" or "sys://trackpad", or the restore
    // of the PAD's own layout.
    static bool isPlaceholderActionURL(const QString& url, const QString& id);
    // debounceMs, with absent and 0 reading as 250.
    static int64_t effectiveDebounce(const std::optional<int64_t>& debounceMs);
    // Whether the draft differs from the record it started from in a way
    // that a save would keep: action, label, emoji, colours, icon, target
    // application, debounce, turbo and time zone (absent reads "Local").
    static bool draftDiffers(const ButtonConfig& draft, const ButtonConfig& initial);

    // ---- saving ----------------------------------------------------------
    // How a save treats the action URL as typed (prefix tests, untrimmed).
    enum class SaveAction { monitor, hostAction, web, empty, other };
    static SaveAction saveAction(const QString& url);
    static constexpr const char* defaultTrackpadURL =
        "sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true&gestures=true&drag=true";
    // The target application of an "other" action: the bundle or desktop
    // entry a path ends in ("Calculator.app", "org.gnome.Calculator.desktop"),
    // else empty.
    static QString targetAppForPath(const QString& url);
    // The record a save stores, before its icon: action fields cleaned by
    // their kind, the emoji trimmed, style and colour class from the fill
    // and border, tracking items dropped from a web address.
    static ButtonConfig normalizedForSave(const ButtonConfig& draft);
    // Whether the face drawn from the record changed (label, emoji, fill,
    // icon and border colour, icon path).
    static bool faceChanged(const ButtonConfig& old, const ButtonConfig& saved);
    // The label drawn on an auto icon: "TRACK PAD" on a trackpad PAD whose
    // label is empty or starts with "PAD".
    static QString faceLabel(const ButtonConfig& pad);
    static bool isTrackpad(const ButtonConfig& pad) { return pad.actionURL.startsWith(QLatin1String("sys://trackpad")); }
    // Icon paths that a save or paste never keeps as a picture: rendered
    // faces and pictures on trial.
    static bool isGeneratedIconPath(const QString& path);

    // ---- texts -----------------------------------------------------------
    // The PAD's label, or its identifier when the label is empty.
    static QString statusName(const ButtonConfig& pad);
    // The console dump of a selected PAD, one entry a line.
    static QStringList selectionDump(const ButtonConfig& pad);
    // The action URL with any password (in its user information or a
    // password query item) replaced by "***", for the console.
    static QString maskedActionURL(const QString& url);

    // ---- keys --------------------------------------------------------------
    struct KeyContext {
        bool hasSelection = false;
        bool anyFieldFocused = false;
        bool hasCopy = false;
        // The key went to the editor's window with no pop-up, menu or dialog open.
        bool inEditorWindow = false;
    };
    enum class KeyAction { pass, revert, copy, paste };
    // letter: the key's letter ignoring modifiers, lower-cased ("v" for
    // Ctrl+Shift+V); control: the Ctrl key (the design's Command) is held.
    static KeyAction decideKey(bool escape, bool control, const QString& letter, const KeyContext& context);
};

// The editor's geometry for the size it is given: the grid of 6 x 5 square
// cells on the left, a divider, and the 374-point column on the right.
struct EditorGridLayout {
    static constexpr double columnWidth = 374;
    static constexpr double dividerWidth = 1;
    static constexpr double padding = 12;
    static constexpr double spacing = 8;
    static constexpr int columns = 6;
    static constexpr int rows = 5;
    static constexpr double minimumCell = 50;
    static constexpr double minimumWidth = 900;
    static constexpr double minimumHeight = 550;

    double gridWidth = 0; // G
    double cell = 0;      // S
    QRectF gridArea;
    QRectF divider;
    QRectF column;
    QRectF panel; // inside the column: 4 points in on the left, 5 on the right

    static EditorGridLayout compute(QSizeF size);
    // Slot (row, column) holds the PAD of index row * 6 + column.
    QRectF cellRect(int row, int column) const;
    QRectF cellRect(int index) const { return cellRect(index / columns, index % columns); }
    // The slot under a point, or -1.
    int indexAt(QPointF point) const;
};

} // namespace kestrune
