#pragma once
// An editor model on a real store in a fresh data folder, with an undo list,
// a stepped millisecond clock, the real face renderer with a record of what
// it was asked for, and the peer host (started on demand, with an
// in-process remote transport) behind its hooks.
#include "link/wifi/IntakeFixture.h"

#include "core/DataFolder.h"
#include "core/SaveToastCenter.h"
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QUndoStack>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kestrune::test {

class EditorTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        QObject::connect(&SaveToastCenter::shared(), &SaveToastCenter::showSaveToast, &toastSpy,
                         [this](const QString& title, const QString&, const QString&) { toasts << title; });
    }
    void TearDown() override
    {
        model.reset();
        undo.clear();
        store.reset();
        IntakeTest::TearDown();
    }

    QString data() const { return storageRootPath(); }
    QString icons() const { return storageRootPath() + "/uploads/icons"; }
    QString at(const QString& relative) const { return data() + "/" + relative; }

    // The store from the "config.json" in place (or the presets), and the editor on it.
    EditorModel& open()
    {
        store = std::make_unique<ConfigManager>();
        QObject::connect(store.get(), &ConfigManager::configWritten, store.get(), [this] {
            if (host)
                host->onConfigWritten();
        });
        EditorModelOptions o;
        o.host.loadConfigCache = [this] { ++cacheLoads; };
        o.host.syncToPeers = [this] {
            ++syncs;
            if (host)
                host->syncToPeers();
        };
        o.undoStack = [this] { return &undo; };
        o.nowMs = [this] { return clockMs; };
        o.renderFace = [this](const PadFaceRequest& r) { return render(r); };
        o.catalog = catalog;
        model = std::make_unique<EditorModel>(*store, o);
        model->bindSelectedPage(1, [this](int page) { headerPage = page; });
        model->appeared();
        return *model;
    }

    // BANK 1 with these PADs, the rest blank.
    EditorModel& openWith(const QList<ButtonConfig>& pads)
    {
        QList<ButtonConfig> all = ConfigManager::normalizedButtons(pads);
        writeConfig(all);
        return open();
    }

    ButtonConfig stored(int index, int page = 1) const { return *model->storedConfig(page, index); }
    // The PAD as "config.json" holds it (read directly: a store would tidy the folder).
    ButtonConfig onDisk(const QString& id) const
    {
        const auto doc = json::parse(readFile(data() + "/config.json"));
        if (doc && doc->contains("pads"))
            for (const auto& item : (*doc)["pads"])
                if (const auto b = ButtonConfig::fromJson(item); b && b->id() == id)
                    return *b;
        return {};
    }

    // The real face, with what it was asked for kept.
    QImage render(const PadFaceRequest& r)
    {
        faces << r;
        return EditorModel::renderPadFace(r);
    }

    static QByteArray png(const QString& path, QColor color = Qt::red, int size = 32)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(color);
        image.setPixelColor(0, 0, QColor(1, 2, 3));
        EXPECT_TRUE(image.save(path, "PNG"));
        return readFile(path);
    }
    QStringList iconFiles() const { return QDir(icons()).entryList(QDir::Files, QDir::Name); }

    // ImageMagick's word on a picture: "<width>x<height> <channels>".
    static QString identify(const QString& path)
    {
        QProcess p;
        p.start("identify", {"-format", "%wx%h %[channels]", path});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    static ButtonConfig padAt(int index, const QString& url, const QString& label, int page = 1)
    {
        ButtonConfig b = ConfigManager::freshButton(page, index);
        b.label = label;
        b.actionURL = url;
        return b;
    }

    // Selects the PAD and edits its draft.
    void edit(int index, const std::function<void(ButtonConfig&)>& change, int page = 1)
    {
        model->selectPad(stored(index, page));
        ButtonConfig d = *model->draftConfig();
        change(d);
        model->setDraftConfig(d);
    }

    std::unique_ptr<ConfigManager> store;
    QUndoStack undo;
    std::unique_ptr<EditorModel> model;
    qint64 clockMs = 1700000000000;
    int cacheLoads = 0;
    int syncs = 0;
    int headerPage = 1;
    QList<PadFaceRequest> faces;
    QStringList toasts;
    QObject toastSpy;
    AppCatalog* catalog = nullptr; // the shared one when null
};

} // namespace kestrune::test
