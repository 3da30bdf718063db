#pragma once

#include <QIcon>
#include <QImage>

// The pictures compiled into the program (target `resources`).
namespace app_resources {

// The maker's logo: 580 x 689, 24-bit, on pure white.
inline constexpr const char* logoPath = ":/resources/logo.bmp";
// The logo decoded from the program's resources: at start-up and again
// whenever it is fitted to a new size after its decoded source was let go.
QImage logoImage();

// The Windows icon file, the same images the executable carries as MAINICON.
inline constexpr const char* iconFilePath = ":/resources/icon.ico";
// The largest icon image, 256 x 256 with alpha.
inline constexpr const char* icon256Path = ":/resources/icon-256.png";

// The application icon with every size drawn for it (16, 24, 32, 48 and
// 256 px), so small sizes use their own crisp images instead of a reduction.
// Built from PNGs, so it needs no image format plugin.
QIcon applicationIcon();

}  // namespace app_resources
