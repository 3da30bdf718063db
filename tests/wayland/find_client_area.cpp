// Finds the timer window's client area in a screenshot of a whole output, as
// a Wayland compositor takes it: the 773 x 503 area whose one-pixel edges are
// all blue (the layout's frame). Prints "X Y" of its top left corner, or
// nothing and status 1 when no such area is on the picture (the window is not
// shown, or is drawn wrong: a title bar over its top edge, an edge missing).
//
//   find_client_area SHOT.png

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

constexpr int clientWidth = 773;
constexpr int clientHeight = 503;
const QRgb blue = qRgb(0, 0, 255);

bool edgesBlue(const QImage& shot, int left, int top)
{
    const int right = left + clientWidth - 1, bottom = top + clientHeight - 1;
    for (int x = left; x <= right; ++x)
        if (shot.pixel(x, top) != blue || shot.pixel(x, bottom) != blue)
            return false;
    for (int y = top; y <= bottom; ++y)
        if (shot.pixel(left, y) != blue || shot.pixel(right, y) != blue)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: find_client_area SHOT.png\n");
        return 2;
    }
    const QImage shot =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + clientHeight <= shot.height(); ++top)
        for (int left = 0; left + clientWidth <= shot.width(); ++left) {
            // The four corners first: most places fail there.
            if (shot.pixel(left, top) == blue &&
                shot.pixel(left + clientWidth - 1, top + clientHeight - 1) == blue &&
                edgesBlue(shot, left, top)) {
                std::printf("%d %d\n", left, top);
                return 0;
            }
        }
    return 1;
}
