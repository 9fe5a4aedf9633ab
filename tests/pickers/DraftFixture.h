#pragma once
#include "pickers/DrawerDraft.h"

#include <QStringList>
#include <functional>

namespace kestrune::test {

// The panel's side of a drawer: the PAD draft, and what the drawer did to
// it. Like the panel, a write announces the new draft at once.
struct PanelDraft {
    ButtonConfig record;
    QStringList events; // "write <url>", "apply"
    std::function<void()> announce;

    DrawerDraft hooks()
    {
        return {[this] { return record; },
                [this](const ButtonConfig& r) {
                    record = r;
                    events << "write " + r.actionURL;
                    if (announce)
                        announce();
                },
                [this] { events << "apply"; }};
    }
    int writes() const { return int(events.filter(QStringLiteral("write ")).size()); }
    int applies() const { return int(events.count(QStringLiteral("apply"))); }

    static ButtonConfig pad(const QString& url, std::optional<QString> timezone = std::nullopt)
    {
        ButtonConfig c;
        c.page = 1;
        c.index = 4;
        c.actionURL = url;
        c.label = QStringLiteral("Old");
        c.emoji = QStringLiteral("\u2B50");
        c.timezoneId = timezone;
        return c;
    }
};

} // namespace kestrune::test
