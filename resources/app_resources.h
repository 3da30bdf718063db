#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The pictures and the font compiled into the program (target `resources`).
namespace app_resources {

// Starts decoding the logo on a second thread, for the first logoImage() to
// take: the window is built and shown meanwhile. Call from the GUI thread
// once the application exists.
void decodeAhead();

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
// Read from PNGs, so it needs no image format plugin, each time a size is
// asked for: nothing of it stays in memory.
QIcon applicationIcon();

// The banner's face where DFKai-SB is missing: the glyphs of AR PL UKai TW
// that the banner draws, as family "Talvenor Banner Kai" (made by
// make_banner_font.py, under the Arphic Public License in ARPHICPL.TXT).
// Stored uncompressed, so the font is read in place. Not built for Windows,
// which has DFKai-SB.
inline constexpr const char* bannerFontPath = ":/resources/banner_kai.ttf";

// A picture compiled into the program. The format is taken from the name,
// so Qt reads it with its own reader: left to guess, Qt loads every image
// plugin (and libjpeg with one) to ask each.
QImage readPicture(const QString& path);

}  // namespace app_resources
