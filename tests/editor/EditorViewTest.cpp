// The editor view drawn offscreen: where the grid, the divider and the
// column lie, the placeholder, the panel of the selected PAD, the toast over
// the column and the popup over everything.
#include "EditorFixture.h"

#include "editor/ButtonAssignEditorView.h"
#include "paint/LayerCache.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"
#include "widgets/SaveToastOverlay.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextField.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>

using namespace kestrune;
using namespace kestrune::test;

namespace {

class EditorViewTest : public EditorTest {
protected:
    ButtonAssignEditorView& view(QSize size = {1300, 800},
                                 const QList<ButtonConfig>& pads = {padAt(0, "https://a.example", "A")})
    {
        writeConfig(ConfigManager::normalizedButtons(pads));
        store = std::make_unique<ConfigManager>();
        EditorModelOptions o;
        o.undoStack = [this] { return &undo; };
        o.nowMs = [this] { return clockMs; };
        editor = std::make_unique<ButtonAssignEditorView>(*store, nullptr, o);
        editor->model().bindSelectedPage(1, [](int) {});
        editor->resize(size);
        editor->show();
        return *editor;
    }
    void TearDown() override
    {
        editor.reset();
        EditorTest::TearDown();
    }
    std::unique_ptr<ButtonAssignEditorView> editor;
};

} // namespace

TEST_F(EditorViewTest, GridDividerAndColumnWhereTheGeometrySaysAtBothSizes)
{
    ButtonAssignEditorView& v = view();
    EXPECT_DOUBLE_EQ(v.gridLayout().cell, 143.5);
    const QImage img = test::render(v);
    saveScreenshot(img, "editor-empty.png");
    EXPECT_EQ(pixel(img, {6, 6}), ButtonAssignEditorView::bgColor());
    EXPECT_EQ(pixel(img, {12 + 151.5 * 5 + 143.5 + 4, 400}), ButtonAssignEditorView::bgColor());
    EXPECT_TRUE(near(pixel(img, {925, 400}), blend(ButtonAssignEditorView::bgColor(), Qt::white, 0.12), 1));
    EXPECT_EQ(pixel(img, {924, 400}), ButtonAssignEditorView::bgColor());
    EXPECT_EQ(pixel(img, {1200, 20}), ButtonAssignEditorView::panelBg());
    EXPECT_EQ(pixel(img, {926, 20}), ButtonAssignEditorView::panelBg());
    // The placeholder in the column, tinted red, above "Select a PAD to configure".
    const QRectF column = v.gridLayout().column;
    EXPECT_TRUE(anyPixelNear(img, column.adjusted(0, 300, 0, -400), QColor(210, 40, 72), 30));
    EXPECT_TRUE(anyPixelNear(img, column.adjusted(0, 400, 0, -360), Qt::white, 20));
    // Each PAD's cell where its slot lies: filled #222222 inside a 1-point #FF3B30 edge, gaps between.
    for (auto [r, c] : {std::pair {0, 0}, {0, 5}, {2, 3}, {4, 5}}) {
        const QPointF corner(12 + 151.5 * c, 12 + 151.5 * r);
        EXPECT_TRUE(near(pixel(img, corner + QPointF(10, 10)), QColor(0x22, 0x22, 0x22), 3)) << r << c;
        const int edge = std::max(pixel(img, corner + QPointF(71.75, -0.6)).red(), pixel(img, corner + QPointF(71.75, 0.4)).red());
        EXPECT_GT(edge, 120) << "the edge " << r << c;
        EXPECT_EQ(pixel(img, corner + QPointF(147.5, 71)), ButtonAssignEditorView::bgColor()) << "the gap " << r << c;
    }

    v.resize(900, 550);
    EXPECT_NEAR(v.gridLayout().cell, 461.0 / 6, 1e-9);
    const QImage small = test::render(v);
    EXPECT_TRUE(near(pixel(small, {525, 300}), blend(ButtonAssignEditorView::bgColor(), Qt::white, 0.12), 1));
    const double s = 461.0 / 6;
    EXPECT_TRUE(near(pixel(small, {12 + (s + 8) * 5 + 8, 12 + (s + 8) * 4 + 8}), QColor(0x22, 0x22, 0x22), 3));
    EXPECT_EQ(pixel(small, {530, 20}), ButtonAssignEditorView::panelBg());
}

TEST_F(EditorViewTest, SelectionShowsThePanelAndTheToastLiesOverTheColumn)
{
    ButtonAssignEditorView& v = view();
    EXPECT_EQ(v.panel(), nullptr);
    click(v, v.gridLayout().cellRect(0, 0).center());
    ASSERT_EQ(v.model().selectedButtonId(), "btn_0");
    ASSERT_NE(v.panel(), nullptr);
    EXPECT_EQ(QRectF(v.panel()->geometry()), v.gridLayout().panel);
    EXPECT_EQ(QRectF(v.toast()->geometry()), v.gridLayout().column);
    auto* standIn = qobject_cast<AssignPanelStandIn*>(v.panel());
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->labelField()->text(), "A");

    // Typing edits the draft, Apply saves it, and the toast comes up.
    standIn->labelField()->setText("Typed");
    emit standIn->labelField()->textEdited("Typed");
    EXPECT_EQ(v.model().draftConfig()->label, "Typed");
    EXPECT_TRUE(v.model().hasUnsavedChanges());
    standIn->applyButton()->click();
    EXPECT_EQ(store->statusMessage(), "📝 [Typed] - Saved. Click Sync to deploy.");
    EXPECT_TRUE(v.toast()->showSaveToast());
    EXPECT_EQ(v.toast()->toastTitle(), "ASSIGN SAVED");

    // Another PAD with unsaved edits: the popup covers the editor.
    standIn->labelField()->setText("Again");
    emit standIn->labelField()->textEdited("Again");
    click(v, v.gridLayout().cellRect(0, 1).center());
    ASSERT_NE(v.popup(), nullptr);
    EXPECT_EQ(v.popup()->geometry(), v.rect());
    saveScreenshot(test::render(v), "editor-unsaved.png");
    v.model().cancelPendingAction();
    QCoreApplication::processEvents();
    EXPECT_EQ(v.popup(), nullptr);

    // Escape ends the selection; the placeholder is back.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(standIn->labelField()->lineEdit(), &escape);
    EXPECT_FALSE(v.model().selectedButtonId());
    QCoreApplication::processEvents();
    EXPECT_EQ(v.panel(), nullptr);
}

// The neighbouring BANKs painted ahead while the editor is shown and quiet.
namespace {

class EditorPrefetchTest : public EditorViewTest {
protected:
    // BANKs 1 to 3 with faces of both brands, words and empty slots.
    ButtonAssignEditorView& banks()
    {
        const char* urls[] = {"sys://volume?type=rotary_bh_silver", "sys://knob/dimmer?target=2&style=dj",
                              "sys://monitor/cpu?format=ring", "https://example.com"};
        QList<ButtonConfig> pads;
        for (const int bank : {1, 2, 3})
            for (int i = 0; i < 12; i += 1 + (i % 3 == 2)) {
                ButtonConfig b = padAt(i, urls[i % 4], QString("B%1").arg(bank), bank);
                b.emoji = QString("GO %1").arg(bank * 100 + i);
                pads << b;
            }
        ButtonAssignEditorView& v = view({1300, 800}, pads);
        paint::LayerCache::shared().clear();
        return v;
    }
    static qint64 misses() { return paint::LayerCache::shared().stats().misses; }
    static bool settled(ButtonAssignEditorView& v)
    {
        return waitFor([&] { return !v.isPrefetchPending() && !v.isPrefetching(); }, 10000);
    }
    // The event loop runs this long with nothing else happening.
    static void idleFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace

TEST_F(EditorPrefetchTest, AfterAQuietSpellEitherNeighbourPaintsWithNoLayerDrawnAnew)
{
    for (const int target : {3, 1}) {
        ButtonAssignEditorView& v = banks();
        v.model().handleBankChange(2);
        const qint64 cold = misses();
        test::render(v);
        ASSERT_GT(misses(), cold) << "a BANK never shown draws its layers";
        EXPECT_TRUE(v.isPrefetchPending());
        ASSERT_TRUE(settled(v));
        // Once per BANK: the live faces' repaints start no other round.
        idleFor(3 * ButtonAssignEditorView::kIdlePrefetchMs);
        EXPECT_FALSE(v.isPrefetchPending());
        EXPECT_FALSE(v.isPrefetching());
        // The shown BANK kept its layers.
        const qint64 shown = misses();
        test::render(v);
        EXPECT_EQ(misses(), shown);

        v.model().handleBankChange(target);
        const qint64 before = misses();
        test::render(v);
        EXPECT_EQ(misses(), before) << "BANK " << target;
        editor.reset();
    }
}

TEST_F(EditorPrefetchTest, InputDuringTheQuietSpellPutsItOff)
{
    ButtonAssignEditorView& v = banks();
    test::render(v);
    ASSERT_TRUE(v.isPrefetchPending());
    const int layers = paint::LayerCache::shared().count();
    QElapsedTimer t;
    t.start();
    // A machine that stalls the loop for a whole quiet spell gives the
    // prefetch its due; the input then proves nothing.
    qint64 sent = 0, longestGap = 0;
    while (t.elapsed() < 4 * ButtonAssignEditorView::kIdlePrefetchMs) {
        QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), QPointF(400, 300), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        longestGap = std::max(longestGap, t.elapsed() - sent);
        sent = t.elapsed();
        QCoreApplication::sendEvent(&v, &move);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (longestGap < ButtonAssignEditorView::kIdlePrefetchMs / 2) {
        EXPECT_TRUE(v.isPrefetchPending()) << "still waiting";
        EXPECT_FALSE(v.isPrefetching());
        EXPECT_EQ(paint::LayerCache::shared().count(), layers);
    }
    ASSERT_TRUE(settled(v));
    EXPECT_GT(paint::LayerCache::shared().count(), layers) << "then, once quiet, BANK 2 ahead";
}

TEST_F(EditorPrefetchTest, AHiddenOrMinimisedEditorPaintsNothingAhead)
{
    for (const bool minimise : {false, true}) {
        ButtonAssignEditorView& v = banks();
        test::render(v);
        ASSERT_TRUE(v.isPrefetchPending());
        if (minimise)
            v.setWindowState(Qt::WindowMinimized);
        else
            v.hide();
        const int layers = paint::LayerCache::shared().count();
        idleFor(3 * ButtonAssignEditorView::kIdlePrefetchMs);
        EXPECT_FALSE(v.isPrefetching()) << minimise;
        EXPECT_EQ(paint::LayerCache::shared().count(), layers) << minimise;
        editor.reset();
    }
}
