#pragma once
#include <QRectF>
#include <QSizeF>
#include <QUndoStack>
#include <QWidget>
#include <optional>

namespace kestrune {

class MainHostView;

// The editor window's sizes: from the screen at creation, and the floor of a resize.
struct EditorWindowGeometry {
    static constexpr double minimumContentWidth = 988;
    static constexpr double minimumContentHeight = 612;
    static constexpr double widthPerHeight = 1.6129281045751631;
    static constexpr double maximumContentHeight = 1052;
    static constexpr double maximumContentWidth = 1696.8003660130717;

    // The content size for a screen's visible frame (1920 x 1080 without a screen).
    static QSizeF contentSize(std::optional<QRectF> visibleFrame);
    // The frame size a resize may reach: never below about 988 x 640.
    static QSizeF constrainedFrameSize(QSizeF proposed);
    // The content's floor: 988 x 612, or taller where the main window view
    // needs more (its header, banner and the editor's own floor), then wide
    // enough to keep the window's proportions there.
    static QSize minimumContentSize(QSize rootMinimum);
    static QString title();
};

// The editor window: the main window view in a titled, closable, resizable
// window that keeps its content proportions. Closing asks the view's leave
// guard first; once allowed, closed() tells the owner, who drops the window.
// It owns the undo list of the PAD editor, undone with Ctrl+Z (no redo); a
// focused text field takes its own Ctrl+Z first.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditorWindow(MainHostView* root);
    MainHostView* rootView() const { return root_; }
    QUndoStack& undoStack() { return undoStack_; }
    // Asks the window manager to hold the content aspect ratio (X11 only).
    void applyAspectRatioHint();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshMinimumSize();

    MainHostView* root_;
    QUndoStack undoStack_;
    bool closeAllowed_ = false;
    bool hinted_ = false;
};

} // namespace kestrune
