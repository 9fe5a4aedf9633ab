#include "panel/TriggerTargetEditor.h"

#include "model/FilePanel.h"
#include "panel/TriggerTargetRules.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace kestrune {

TriggerTargetEditor::TriggerTargetEditor(ButtonAssignPanelModel& panel, QObject* parent)
    : QObject(parent)
    , panel_(panel)
{
}

namespace {

// How many characters (code points) an edit put in at once: one for a
// keystroke, more for a paste or a dropped text.
qsizetype insertedLength(const QString& before, const QString& after)
{
    qsizetype head = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return QStringView(after).mid(head, after.size() - head - tail).toUcs4().size();
}

} // namespace

void TriggerTargetEditor::followMode() { panel_.followActionURLMode(); }

void TriggerTargetEditor::setTargetText(const QString& text)
{
    ButtonConfig pad = panel_.binding();
    if (pad.actionURL == text)
        return;
    // Key by key the address is unfinished: "sys://shortcut" on its way to
    // "sys://shortcut?key=up" must not take the field away. A paste is whole.
    const bool wasTyping = std::exchange(typing_, insertedLength(pad.actionURL, text) <= 1);
    pad.actionURL = text;
    panel_.writeBinding(pad);
    typing_ = wasTyping;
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
    if (!typing_)
        followMode();
}

} // namespace kestrune
