#include "panel/TriggerTargetEditor.h"

#include "model/FilePanel.h"
#include "model/PadActionParser.h"
#include "panel/TriggerTargetRules.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPointer>

namespace kestrune {

TriggerTargetEditor::TriggerTargetEditor(ButtonAssignPanelModel& panel, QObject* parent)
    : QObject(parent)
    , panel_(panel)
{
}

void TriggerTargetEditor::followMode()
{
    panel_.editor().setSelectedPanelMode(PadActionParser::actionMode(panel_.binding().actionURL));
}

void TriggerTargetEditor::setTargetText(const QString& text)
{
    ButtonConfig pad = panel_.binding();
    if (pad.actionURL == text)
        return;
    pad.actionURL = text;
    panel_.writeBinding(pad);
}

void TriggerTargetEditor::commitTargetText()
{
    const auto change = TriggerTargetRules::committed(panel_.binding());
    panel_.writeBinding(change.pad);
    if (change.iconSearch)
        panel_.promptRecommendedIcon(*change.iconSearch);
    followMode();
    panel_.applyDraft();
    // Last, so the focus-leaving search is the one that counts, as it comes
    // after the submit.
    panel_.setFocusedField(std::nullopt);
}

bool TriggerTargetEditor::acceptTargetDrop(const QMimeData& data)
{
    const auto url = TriggerTargetRules::dropURL(data);
    if (!url)
        return false;
    QMetaObject::invokeMethod(this, [this, u = *url] { applyDroppedTarget(u); }, Qt::QueuedConnection);
    return true;
}

void TriggerTargetEditor::applyDroppedTarget(const QUrl& url)
{
    panel_.writeBinding(TriggerTargetRules::dropped(panel_.binding(), url));
    followMode();
    panel_.applyDraft();
}

void TriggerTargetEditor::chooseTargetFile(QWindow* window)
{
    FilePanelRequest request;
    request.mode = FilePanelRequest::Mode::openFileOrFolder;
    request.title = QStringLiteral("Select File");
    presentFilePanel(request, window, [self = QPointer<TriggerTargetEditor>(this)](const QString& path) {
        if (self)
            self->applyChosenTarget(path);
    });
}

void TriggerTargetEditor::applyChosenTarget(const QString& path)
{
    const auto change = TriggerTargetRules::chosen(panel_.binding(), path, QFileInfo(path).isDir());
    panel_.writeBinding(change.pad);
    followMode();
    panel_.applyDraft();
    if (change.iconSearch)
        panel_.promptRecommendedIcon(*change.iconSearch);
}

void TriggerTargetEditor::targetTextChanged(const QString& newText)
{
    ButtonConfig pad = panel_.binding();
    pad.actionURL = newText;
    if (const auto cleared = TriggerTargetRules::afterTextChange(pad))
        panel_.editDraft(*cleared);
    followMode();
}

} // namespace kestrune
