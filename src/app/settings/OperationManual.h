#pragma once
#include "app/settings/SettingsSections.h"
#include "paint/InlineMarkdown.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrune {

// The operation manual's texts, in the order the panel shows them. Each is
// inline Markdown: its links are "x-apple.systempreferences:" addresses.
struct OperationManual {
    struct Section {
        QString heading;
        QStringList bodies;
    };
    struct Mode {
        QString title;
        QString body;
        QString note; // empty: no note
    };
    enum class Style { title, subtitle, heading, sectionBody, intro, modeTitle, modeBody, modeNote };

    QString title;
    QString subtitle;
    Section gettingStarted;
    QString padModesHeading;
    QString padModesIntro;
    QList<Mode> modes; // TRIGGER, CONTROL, MONITOR, TRACKPAD
    Section visual;
    Section editor;
    Section persistence;

    static const OperationManual& content();
    static paint::MarkdownStyle style(Style style);
};

// The manual's panel: a leading-aligned stack of its eleven parts, 16 points
// apart, on the log fill. Its only input is scrolling and the links.
class OperationManualPanel : public SectionPanel {
    Q_OBJECT
public:
    explicit OperationManualPanel(QWidget* parent = nullptr);
    // Every text block, in reading order.
    const QList<TextBlock*>& blocks() const { return blocks_; }
    TextBlock* blockWithText(const QString& markdownPrefix) const;

signals:
    void linkActivated(const QString& address);

private:
    TextBlock* add(QVBoxLayout* stack, const QString& text, OperationManual::Style style);

    QList<TextBlock*> blocks_;
};

} // namespace kestrune
