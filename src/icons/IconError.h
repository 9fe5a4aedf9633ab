#pragma once
#include <QString>

namespace kestrune {

// An error of the icon pipeline: the "ImageResizeError" codes below, or a
// file write error (domain "FileWriteError", code a QFileDevice::FileError).
struct IconError {
    QString domain;
    int code = 0;
    QString message; // shown to the user as the error's description

    QString localizedDescription() const { return message; }
};

namespace ImageResizeError {

inline constexpr const char* domain = "ImageResizeError";
inline constexpr const char* fileWriteDomain = "FileWriteError";

enum Code : int {
    sourceFromURL = 1,     // "Failed to load source image from URL"
    sourceFromData = 2,    // "Failed to load source image from Data"
    invalidSourceType = 3, // "Invalid image source type"
    pngConversion = 4,     // "Failed to convert image to PNG"
};

QString message(int code);
IconError make(int code);

} // namespace ImageResizeError

} // namespace kestrune
