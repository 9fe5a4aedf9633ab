#pragma once
#include "widgets/FaceCell.h"
#include "widgets/knobs/KnobDrag.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace kestrune {

// The widget that shows a knob face live: it draws the registered face with
// the drag's shown value and feeds the left button's press, moves and
// release to the drag, in the widget's own points. The whole rectangle is
// the hit area and the knob turns about its centre. A drag that loses its
// release (the grab taken, the widget hidden, the window deactivated) ends
// there instead, so the next press never steps from a stale angle. There is
// no keyboard input. In preview mode the widget lets every pointer event
// through to what lies beneath, as the editor's grid cells need.
class KnobHost : public QWidget {
    Q_OBJECT
public:
    // faceName: a face of FaceRegistry::shared(); inputs.value is replaced
    // by the drag's shown value at every paint.
    KnobHost(QString faceName, FaceInputs inputs, std::unique_ptr<KnobDrag> drag, QWidget* parent = nullptr);
    ~KnobHost() override;

    KnobDrag& drag() { return *drag_; }
    const QString& faceName() const { return cell_.faceName(); }
    void setInputs(FaceInputs inputs);

    // How far, in points, the pointer moves from the press before the drag
    // begins: 0 (the knobs) makes the press its first change; the dimmer
    // waits for 3, the scroll knob for 1.
    void setMinimumDragDistance(double points);
    double minimumDragDistance() const { return minimumDistance_; }
    // Runs when the second press of a double click is released where it
    // went down (within the platform's drag distance) and, on a knob with a
    // minimum distance, without having begun a drag. Empty: nothing.
    void setDoubleTapHandler(std::function<void()> handler);

    void setPreview(bool preview);
    bool isPreview() const { return preview_; }

    QSize sizeHint() const override { return {120, 120}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void press(QPointF at, bool secondOfDoubleClick);
    void endDrag();

    std::unique_ptr<KnobDrag> drag_;
    FaceCell cell_;
    FaceInputs inputs_;
    double minimumDistance_ = 0;
    std::function<void()> onDoubleTap_;
    bool preview_ = false;
    bool pressed_ = false;  // the left button went down here and is not yet up
    bool started_ = false;  // the drag has had its first change
    bool doubleTap_ = false;
    QPointF pressAt_;
};

} // namespace kestrune
