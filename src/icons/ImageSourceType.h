#pragma once

namespace kestrune {

// Where an icon's source image came from. Only the automatic crop choice
// tells the kinds apart (application icons get their own crop; small images
// are shown at natural size; large web images are filled, others fitted).
enum class ImageSourceType {
    appIcon,
    webURL,
    localFile,
    clipboard,
};

} // namespace kestrune
