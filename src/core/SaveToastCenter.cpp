/*
 * Builds a toast request from a loosely typed map, then emits it as showSaveToast, at once on the
 * main thread and through runOnMain from any other.
 */
#include "core/SaveToastCenter.h"

#include "core/MainThread.h"

#include <QPointer>

namespace kestrune {

namespace {
std::optional<QString> textAt(const QVariantMap& map, const char* key)
{
    const auto it = map.constFind(QLatin1String(key));
    // A number under the key is not converted but counts as missing, so the default stays; an
    // empty text does replace it.
    if (it == map.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}
} // namespace

SaveToastRequest SaveToastRequest::fromUserInfo(const std::optional<QVariantMap>& userInfo)
{
    SaveToastRequest r;
    if (!userInfo)
        return r;
    if (const auto t = textAt(*userInfo, "title"))
        r.title = *t;
    if (const auto i = textAt(*userInfo, "icon"))
        r.icon = *i;
    if (const auto s = textAt(*userInfo, "subtitle"))
        r.subtitle = *s;
    return r;
}

SaveToastCenter& SaveToastCenter::shared() { return mainThreadInstance<SaveToastCenter>(); }

void SaveToastCenter::post(const std::optional<QVariantMap>& userInfo)
{
    post(SaveToastRequest::fromUserInfo(userInfo));
}

void SaveToastCenter::post(const SaveToastRequest& request)
{
    // Holds its own copy of the request and a guarded pointer, because a queued call can run after
    // the caller's request, or this object, is gone.
    auto deliver = [self = QPointer<SaveToastCenter>(this), request] {
        if (self)
            emit self->showSaveToast(request.title, request.icon, request.subtitle);
    };
    if (isMainThread())
        deliver();
    else
        runOnMain(std::move(deliver));
}

} // namespace kestrune
