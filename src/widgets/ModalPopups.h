#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrune {

struct PaneOpening;

// Where the parts of a pop-up card sit inside the area it covers.
struct PopupCardLayout {
    QRectF card;
    QRectF title;
    QRectF message;
    QList<QRectF> buttons;

    // A card of that width (its top left decided by place) around a title,
    // a wrapped message and a row of equal buttons.
    static PopupCardLayout compute(const QRectF& area, double cardWidth, const QString& message, int buttonCount,
                                   const std::function<QPointF(QSizeF card)>& place);
    static constexpr double horizontalPadding = 24;
    static constexpr double verticalPadding = 20;
    static constexpr double spacing = 16;
    static constexpr double buttonHeight = 28;
    static constexpr double buttonSpacing = 12;
    static constexpr double messageLineSpacing = 4;
};

struct PopupPalette {
    static QColor accentRed() { return QColor(255, 45, 85); }
    static QColor defaultBorderColor() { return QColor(122, 122, 125); }
    static QColor cardOutline() { return QColor(255, 59, 48); }
};

// A pop-up drawn over its parent: a dimming layer over the whole parent and a
// dark card with a title, a message and a row of buttons. It owns no state:
// its caller shows it while a flag of its own is true, and it only ever
// writes false to that flag through setPresented.
class ModalPopup : public QWidget {
    Q_OBJECT
public:
    struct Button {
        QString text;
        QColor textColor;
        QColor fill;
        std::function<void()> action;
    };

    PopupCardLayout cardLayout() const;
    QString title() const { return title_; }
    QString message() const { return message_; }
    QStringList buttonTexts() const;

protected:
    ModalPopup(QWidget* parent, QString title, QString message, QList<Button> buttons, std::function<void()> onDim);
    virtual PopupCardLayout computeLayout() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString title_;
    QString message_;
    QList<Button> buttons_;
    std::function<void()> onDim_;

private:
    int pressed_ = -2; // -1: the dimming layer, -2: nothing
    int hitIndex(QPointF pos) const;
};

class UnsavedChangesPopup : public ModalPopup {
    Q_OBJECT
public:
    static constexpr double cardWidth = 380;
    // The editor's three questions.
    static QString bankSwitchMessage() { return "Do you want to save changes to the current PAD\nbefore switching BANK?"; }
    static QString swapMessage() { return "Do you want to save changes to the current PAD\nbefore swapping?"; }
    static QString moveMessage() { return "Do you want to save changes to the current PAD\nbefore moving to another one?"; }

    UnsavedChangesPopup(QWidget* parent, std::function<void(bool)> setPresented, const QString& message,
                        std::function<void()> onSaveAndMove, std::function<void()> onDiscardAndMove,
                        std::function<void()> onCancel);

protected:
    PopupCardLayout computeLayout() const override;
};

class ClearConfirmPopup : public ModalPopup {
    Q_OBJECT
public:
    ClearConfirmPopup(QWidget* parent, std::function<void(bool)> setPresented, std::function<void()> onClear,
                      double footerHeight);

protected:
    PopupCardLayout computeLayout() const override;

private:
    double footerHeight_;
};

// An alert that asks before an operation: "Cancel", then the confirm button
// (red text on a red tint when destructive, white on red otherwise). Either
// button, and a click beside the card, first writes false through
// setPresented; only the confirm button then runs onConfirm.
class ConfirmPopup : public ModalPopup {
    Q_OBJECT
public:
    static constexpr double cardWidth = 380;

    ConfirmPopup(QWidget* parent, std::function<void(bool)> setPresented, const QString& title, const QString& message,
                 const QString& confirmText, bool destructive, std::function<void()> onConfirm);

protected:
    PopupCardLayout computeLayout() const override;
};

// A notice with a single "OK" that writes false through setPresented.
class NoticePopup : public ModalPopup {
    Q_OBJECT
public:
    static constexpr double cardWidth = 420;

    NoticePopup(QWidget* parent, std::function<void(bool)> setPresented, const QString& title, const QString& message);

protected:
    PopupCardLayout computeLayout() const override;
};

// The notice of a settings pane that did not open, over that widget until
// its "OK"; nothing (and null) when the pane opened.
NoticePopup* showPaneNotice(QWidget* over, const PaneOpening& opening);

} // namespace kestrune
