// Every label, button and caption of the assign panel, each of its modes and
// drawers, and the settings tab stands whole in the editor window at the
// smallest size it allows, at its default one and at its largest, with and
// without the login-item banner: painting them cuts no text short (the kit's
// recorder hears every cut), no control runs past its column's edge and none
// lies outside the window where no scrolling brings it back.
#include "EditorWindowFixture.h"

#include "app/MainHostModel.h"
#include "core/Settings.h"
#include "app/settings/SystemSettingsView.h"
#include "paint/TextLayout.h"
#include "panel/ButtonAssignPanel.h"
#include "panel/PanelOverlayLayer.h"
#include "panel/ShortcutCustomUI.h"
#include "panel/WorkspaceEditorModel.h"
#include "pickers/ControlDrawerOverlay.h"
#include "pickers/MonitorDrawerOverlay.h"
#include "support/Wait.h"
#include "widgets/controls/ScrollArea.h"

#include <QRegularExpression>
#include <X11/keysym.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

struct WindowSize {
    const char* name;
    QSize size;
    bool banner = true;
};

class WholeLabels : public ::testing::TestWithParam<WindowSize>, protected EditorWindowParts {
protected:
    void SetUp() override
    {
        MainHostView::setContentFactory(HostTab::settings, SystemSettingsView::tabFactory());
        Settings::shared().setValue(MainHostRules::dismissedBannerKey, !GetParam().banner);
        openWindow(GetParam().size);
        ASSERT_NE(editorView(), nullptr);
        ASSERT_EQ(root().bannerVisible(), GetParam().banner);
        // A size below the window's floor opens it at the floor.
        const QSize floor = window->minimumSize();
        ASSERT_EQ(window->size(), GetParam().size.expandedTo(floor));
        EditorModel& m = editorView()->model();
        m.selectPad(*m.storedConfig(1, 0));
        ASSERT_TRUE(waitFor([&] { return panel() && panel()->isVisible(); }, 5000));
    }
    void TearDown() override
    {
        closeWindow();
        MainHostView::setContentFactory(HostTab::settings, {});
    }
    ButtonAssignPanel* panel() { return qobject_cast<ButtonAssignPanel*>(editorView()->panel()); }

    // Paints the window, and every scrolled content whole, and notes each
    // text cut short inside one of roots.
    void expectNothingCut(const std::string& scene, const std::vector<QWidget*>& roots)
    {
        QApplication::processEvents();
        paint::ElisionRecorder heard;
        const QImage shot = render(*window);
        for (QWidget* root : roots)
            for (auto* area : root->findChildren<controls::ScrollArea*>())
                if (area->isVisible() && area->widget())
                    area->widget()->grab();
        QString file = QString::fromStdString(scene).simplified();
        file.replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        saveScreenshot(shot, QString("whole-labels-%1-%2.png").arg(GetParam().name, file));
        // Below or beside the window a control is lost; one in a scrolled
        // content must lie in that content, whose area is in the window.
        for (QWidget* root : roots) {
            QList<QWidget*> all = root->findChildren<QWidget*>();
            all.prepend(root);
            for (QWidget* w : all) {
                if (!w->isVisible())
                    continue;
                // Scrolling reaches no further than the content's own bottom.
                QWidget* frame = scrolledContent(w);
                if (!frame)
                    frame = window;
                const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
                if (!frame->rect().adjusted(-1, -1, 1, 1).contains(r))
                    ADD_FAILURE() << scene << ": a " << w->metaObject()->className() << " \""
                                  << w->property("text").toString().toStdString() << "\" lies at (" << r.left() << ", "
                                  << r.top() << ") to (" << r.right() + 1 << ", " << r.bottom() + 1
                                  << "), outside the " << frame->width() << " x " << frame->height() << " "
                                  << (frame == window ? "window" : "scrolled content");
            }
        }
        // A control that runs past its column's edge is cut there, elided or not.
        for (QWidget* root : roots)
            for (auto* area : root->findChildren<controls::ScrollArea*>()) {
                if (!area->isVisible() || !area->widget())
                    continue;
                const int edge = area->viewport()->width();
                for (auto* w : area->widget()->findChildren<QWidget*>()) {
                    if (!w->isVisible() || !w->findChildren<QWidget*>().isEmpty())
                        continue;
                    const int right = w->mapTo(area->viewport(), QPoint(w->width(), 0)).x();
                    if (right > edge + 1)
                        ADD_FAILURE() << scene << ": a " << w->metaObject()->className() << " \""
                                      << w->property("text").toString().toStdString() << "\" ends at " << right
                                      << ", past its column's edge at " << edge;
                }
            }
        for (const auto& e : heard.elisions()) {
            auto* w = dynamic_cast<const QWidget*>(e.device);
            const bool ours = w && std::any_of(roots.begin(), roots.end(), [&](QWidget* r) {
                                  return r == w || r->isAncestorOf(w);
                              });
            if (ours)
                ADD_FAILURE() << scene << ": \"" << e.text.toStdString() << "\" reads \"" << e.shown.toStdString()
                              << "\" in a " << w->metaObject()->className() << " " << e.rect.width() << " wide";
        }
    }
    // The content of the innermost scroll area w lies in, if any.
    static QWidget* scrolledContent(QWidget* w)
    {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
                return area->widget();
        return nullptr;
    }
    std::vector<QWidget*> panelRoots() { return {panel(), panel()->overlay()}; }
    template <typename Drawer = QWidget>
    Drawer* open(PanelDrawer which)
    {
        ButtonAssignPanelModel& m = panel()->model();
        if (!m.isDrawerOpen(which))
            m.toggleDrawer(which);
        EXPECT_TRUE(waitFor([&] { return panel()->overlay()->drawerView(which) != nullptr; }, 5000));
        auto* d = qobject_cast<Drawer*>(panel()->overlay()->drawerView(which));
        EXPECT_NE(d, nullptr);
        return d;
    }
    // The drawer of a mode, in each of its categories; then more of it.
    template <typename Drawer, typename More>
    void eachCategory(const QString& mode, PanelDrawer which, More more)
    {
        panel()->model().selectMode(mode);
        auto* drawer = open<Drawer>(which);
        ASSERT_NE(drawer, nullptr);
        const auto categories = drawer->model().categories();
        for (const auto& c : categories) {
            drawer->model().setSelectedCategoryName(QString(c.name));
            const std::string scene = mode.toStdString() + " drawer, " + QString(c.name).toStdString();
            expectNothingCut(scene, panelRoots());
            more(*drawer, scene);
        }
    }
    void close(PanelDrawer which)
    {
        ButtonAssignPanelModel& m = panel()->model();
        if (m.isDrawerOpen(which))
            m.toggleDrawer(which);
        waitFor([&] { return panel()->overlay()->drawerView(which) == nullptr; }, 5000);
    }
};

TEST_P(WholeLabels, InEveryModeOfThePanel)
{
    for (const QString& mode : ButtonAssignPanelModel::modeWords()) {
        panel()->model().selectMode(mode);
        expectNothingCut(mode.toStdString(), panelRoots());
    }
    // A captured workspace adds "Clear Capture" beside "Capture Current Workspace".
    const QString layout = workspaceLayoutPath(panel()->model().binding().id());
    QDir().mkpath(QFileInfo(layout).path());
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[]");
    file.close();
    panel()->model().selectMode("TRIGGER");
    panel()->model().selectMode("WORKSPACE");
    expectNothingCut("WORKSPACE captured", panelRoots());
}

TEST_P(WholeLabels, InEveryDrawer)
{
    struct Drawer {
        PanelDrawer drawer;
        const char* mode;
    } drawers[] = {{PanelDrawer::App, "TRIGGER"}, {PanelDrawer::TabList, "TRIGGER"}, {PanelDrawer::Pad, "TRIGGER"},
                   {PanelDrawer::Icon, "TRIGGER"}, {PanelDrawer::ColorPicker, "TRIGGER"}};
    for (const Drawer& d : drawers) {
        panel()->model().selectMode(d.mode);
        open(d.drawer);
        expectNothingCut(panelDrawerName(d.drawer).toStdString() + " drawer", panelRoots());
        close(d.drawer);
    }
}

TEST_P(WholeLabels, InEachCategoryOfTheMonitorDrawer)
{
    eachCategory<MonitorDrawerOverlay>("MONITOR", PanelDrawer::Monitor, [](MonitorDrawerOverlay&, const std::string&) {});
}

TEST_P(WholeLabels, InEachCategoryOfTheControlDrawer)
{
    eachCategory<ControlDrawerOverlay>("CONTROL", PanelDrawer::Control,
                                       [this](ControlDrawerOverlay& drawer, const std::string& scene) {
                                           auto* custom = qobject_cast<ShortcutCustomUI*>(drawer.customEditor());
                                           if (!custom)
                                               return;
                                           custom->model().handleRecordedKey({XK_space, 0});
                                           ASSERT_TRUE(custom->model().isWaitingForMacroChoice());
                                           expectNothingCut(scene + " with its prompt", panelRoots());
                                       });
}

TEST_P(WholeLabels, OnTheSettingsTab)
{
    root().selectTab(HostTab::settings);
    ASSERT_EQ(root().selectedTab(), HostTab::settings);
    ASSERT_NE(qobject_cast<SystemSettingsView*>(root().content()), nullptr);
    expectNothingCut("settings tab", {root().content()});
}

INSTANTIATE_TEST_SUITE_P(EditorWindow, WholeLabels,
                         ::testing::Values(WindowSize {"smallest", {988, 612}}, WindowSize {"default", {1487, 922}},
                                           WindowSize {"largest", {1697, 1052}},
                                           WindowSize {"smallest_no_banner", {988, 612}, false},
                                           WindowSize {"default_no_banner", {1487, 922}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
