#pragma once
#include <QImage>
#include <QString>

namespace kestrune {

// The usability test run before an image is made into an icon.
struct IconProcessor {
    IconProcessor() = delete;

    // True when the image makes no usable icon: at most 4 x 4 points, or at
    // most 16 x 16 and of one single colour. Larger images pass unread.
    static bool isTooSmallOrSolidColor(const QImage& image);
};

// The icon drawer's preview: nothing chosen yet, processing, the processed
// icon, or a message for the user.
struct IconPreviewState {
    enum class Kind { initial, loading, success, error };

    Kind kind = Kind::initial;
    QImage image;   // success only
    QString message; // error only

    static IconPreviewState makeInitial() { return {}; }
    static IconPreviewState makeLoading() { return {Kind::loading, {}, {}}; }
    static IconPreviewState makeSuccess(const QImage& icon) { return {Kind::success, icon, {}}; }
    static IconPreviewState makeError(const QString& text) { return {Kind::error, {}, text}; }

    bool isInitial() const { return kind == Kind::initial; }
    bool isLoading() const { return kind == Kind::loading; }
    bool isSuccess() const { return kind == Kind::success; }
    bool isError() const { return kind == Kind::error; }
};

} // namespace kestrune
