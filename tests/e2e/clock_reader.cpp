// Reads the timer window as a person looking at the projector would: the six
// digits, their colours, which buttons are enabled and whether the minutes
// scroll bar is shown.
//
//   clock_reader SHOT.png     reads a screenshot of the window's client area
//   clock_reader --watch WID  reads the window on $DISPLAY again and again,
//                             printing a line whenever what it shows changes
//
//   -> clock=00:29 58 digits=blue background=white outline=blue start=off pause=on reset=on
//   scrollbar=hidden frame=blue
//
// frame= is the colour of the one-pixel frame along the client area's four
// edges, corners included: "blue" when every pixel of them is, otherwise the
// colour of the first one that is not.
//
// Digits are recognised by comparing each place with the ten digits drawn in
// the window's own face and size; a place that matches none clearly reads '?'.
// Positions are the window's layout at 96 DPI, so the picture is 773 x 503.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/fonts.h"

namespace {

// Client coordinates: the layout's positions inside Panel1, which sits at (1, 1).
struct Place {
    QRect box;
    int pixelSize;
};
const std::array<Place, 6> places{{
    {{97, 65, 80, 179}, 160},   // hour0
    {{201, 65, 80, 179}, 160},  // hour1
    {{373, 65, 80, 179}, 160},  // minute0
    {{471, 65, 80, 179}, 160},  // minute1
    {{572, 121, 48, 109}, 96},  // second0
    {{634, 121, 48, 109}, 96},  // second1
}};
const QSize clientSize{773, 503};
const QPoint fillSpot{78, 59};      // inside the rectangle, left of every digit
const QPoint outlineSpot{69, 150};  // on the rectangle's 3 px left edge
const QRect btnReset{68, 290, 144, 57};
const QRect btnPause{265, 290, 144, 57};
const QRect btnStart{476, 290, 233, 113};
const QRect sbSetClock{68, 486, 704, 17};
constexpr int maxShift = 2;  // pixels a glyph may sit off its drawn place

struct Named {
    const char* name;
    QRgb colour;
};
const Named names[] = {{"blue", qRgb(0, 0, 255)},     {"red", qRgb(255, 0, 0)},
                       {"yellow", qRgb(255, 255, 0)}, {"white", qRgb(255, 255, 255)},
                       {"aqua", qRgb(0, 255, 255)},   {"lime", qRgb(0, 255, 0)}};

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

QString nameOf(QRgb c)
{
    for (const Named& n : names) {
        if (distance(c, n.colour) <= 30)
            return QString::fromLatin1(n.name);
    }
    return QColor(c).name();
}

using Mask = std::vector<std::uint8_t>;  // 1 where the glyph is

// The pixels of a place nearer to the glyph's colour than to the background:
// antialiased edges count when they are more than half covered.
Mask inkOf(const QImage& shot, const QRect& box, QRgb background)
{
    std::vector<int> d(box.width() * box.height());
    int farthest = 0;
    for (int y = 0; y < box.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(box.y() + y));
        for (int x = 0; x < box.width(); ++x) {
            const int here = distance(line[box.x() + x], background);
            d[y * box.width() + x] = here;
            farthest = std::max(farthest, here);
        }
    }
    Mask mask(d.size());
    if (farthest < 100)  // nothing drawn
        return mask;
    for (std::size_t i = 0; i < d.size(); ++i) mask[i] = d[i] * 2 > farthest;
    return mask;
}

// A digit as the window draws it: from the label's top left, in its face.
Mask templateOf(int digit, const Place& place)
{
    QImage image(place.box.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(place.pixelSize);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::number(digit));
    painter.end();
    return inkOf(image, image.rect(), qRgb(255, 255, 255));
}

// Pixels that differ between the place and the template shifted by (dx, dy).
int mismatch(const Mask& ink, const Mask& tmpl, QSize size, int dx, int dy, int stopAt)
{
    int count = 0;
    for (int y = 0; y < size.height() && count < stopAt; ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int tx = x - dx, ty = y - dy;
            const bool t = tx >= 0 && ty >= 0 && tx < size.width() && ty < size.height() &&
                           tmpl[ty * size.width() + tx];
            count += t != ink[y * size.width() + x];
        }
    return count;
}

class Reader {
public:
    Reader()
    {
        for (std::size_t p = 0; p < places.size(); ++p)
            for (int digit = 0; digit <= 9; ++digit)
                m_templates[p][digit] = templateOf(digit, places[p]);
    }

    QString read(const QImage& shot) const
    {
        const QRgb background = shot.pixel(fillSpot);
        QString clock;
        QRgb digits = background;
        for (std::size_t p = 0; p < places.size(); ++p) {
            clock += readDigit(shot, p, background, p == 0 ? &digits : nullptr);
            if (p == 1)
                clock += u':';
            if (p == 3)
                clock += u' ';
        }
        const auto onOff = [](bool on) {
            return on ? QStringLiteral("on") : QStringLiteral("off");
        };
        return QStringLiteral(
                   "clock=%1 digits=%2 background=%3 outline=%4 start=%5 pause=%6 "
                   "reset=%7 scrollbar=%8 frame=%9")
            .arg(clock, nameOf(digits), nameOf(background), nameOf(shot.pixel(outlineSpot)),
                 onOff(enabled(shot, btnStart)), onOff(enabled(shot, btnPause)),
                 onOff(enabled(shot, btnReset)),
                 scrollBarShown(shot) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                 frameColour(shot));
    }

private:
    QChar readDigit(const QImage& shot, std::size_t p, QRgb background, QRgb* inkColour) const
    {
        const Place& place = places[p];
        const Mask ink = inkOf(shot, place.box, background);
        const auto at = [&](int i) {
            return shot.pixel(place.box.x() + i % place.box.width(),
                              place.box.y() + i / place.box.width());
        };
        if (inkColour) {
            // The glyph's colour from its core: antialiased edges blend with the background.
            int farthest = 0;
            for (int i = 0; i < int(ink.size()); ++i)
                if (ink[i])
                    farthest = std::max(farthest, distance(at(i), background));
            long core = 0, r = 0, g = 0, b = 0;
            for (int i = 0; i < int(ink.size()); ++i) {
                const QRgb c = at(i);
                if (ink[i] && distance(c, background) >= farthest - 30)
                    ++core, r += qRed(c), g += qGreen(c), b += qBlue(c);
            }
            if (core > 0)
                *inkColour = qRgb(int(r / core), int(g / core), int(b / core));
        }

        // Mostly the digits sit exactly where the templates do; the shifted
        // comparisons are for a face drawn a pixel or two off.
        int best = 0, second = 0, bestDigit = -1;
        for (const int shift : {0, maxShift}) {
            best = second = std::numeric_limits<int>::max();
            for (int digit = 0; digit <= 9; ++digit) {
                int here = std::numeric_limits<int>::max();
                for (int dy = -shift; dy <= shift; ++dy)
                    for (int dx = -shift; dx <= shift; ++dx)
                        here = std::min(here, mismatch(ink, m_templates[p][digit], place.box.size(),
                                                       dx, dy, std::min(here, second)));
                if (here < best) {
                    second = best, best = here, bestDigit = digit;
                } else if (here < second) {
                    second = here;
                }
            }
            if (best * 4 < second)
                break;
        }
        // A clear winner only: well below the runner-up.
        return best * 2 < second ? QChar(u'0' + bestDigit) : QChar(u'?');
    }

    // A button's caption is black when it is enabled and grey when it is not.
    static bool enabled(const QImage& shot, const QRect& button)
    {
        int darkest = 255;
        for (int y = button.top() + 4; y < button.bottom() - 4; ++y)
            for (int x = button.left() + 4; x < button.right() - 4; ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest < 80;
    }

    static QString frameColour(const QImage& shot)
    {
        const int right = shot.width() - 1, bottom = shot.height() - 1;
        const QRgb blue = qRgb(0, 0, 255);
        for (int x = 0; x <= right; ++x)
            for (const int y : {0, bottom})
                if (shot.pixel(x, y) != blue)
                    return nameOf(shot.pixel(x, y));
        for (int y = 0; y <= bottom; ++y)
            for (const int x : {0, right})
                if (shot.pixel(x, y) != blue)
                    return nameOf(shot.pixel(x, y));
        return QStringLiteral("blue");
    }

    // The scroll bar's grey track, or the white strip with the web address line.
    static bool scrollBarShown(const QImage& shot)
    {
        int grey = 0;
        for (int x = sbSetClock.left(); x <= sbSetClock.right(); ++x) {
            const QRgb c = shot.pixel(x, sbSetClock.center().y());
            grey += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 250;
        }
        return grey > sbSetClock.width() / 2;
    }

    std::array<std::array<Mask, 10>, places.size()> m_templates;
};

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QImage grab(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Reads the window until it is gone, printing each new reading. The program
// shows the six digits of a step in one frame, so every picture shows a time
// the clock really showed.
int watch(const Reader& reader, WId window)
{
    QString last;
    int missed = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QImage shot = grab(window);
        if (shot.size() != clientSize) {
            if (++missed > 25)
                QCoreApplication::exit(1);
            return;
        }
        missed = 0;
        const QString reading = reader.read(shot);
        if (reading != last)
            print(reading);
        last = reading;
    });
    timer.start();
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool watching = argc == 3 && qstrcmp(argv[1], "--watch") == 0;
    if (!watching && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (watching)
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc != 2 && !watching) {
        std::fprintf(stderr, "usage: clock_reader SHOT.png | clock_reader --watch WINDOW_ID\n");
        return 2;
    }
    platform::registerFontSubstitutes();
    const Reader reader;
    if (watching)
        return watch(reader, WId(std::strtoull(argv[2], nullptr, 0)));

    const QImage shot =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (shot.size() != clientSize) {
        std::fprintf(stderr, "clock_reader: %s is not a 773 x 503 picture of the window\n",
                     argv[1]);
        return 1;
    }
    print(reader.read(shot));
    return 0;
}
