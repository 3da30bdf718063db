// The window's controls: positions and sizes in pixels at 96 DPI, as the
// teacher sees them on the projector. Qt scales them with the screen; the
// full-screen view scales them once more, from the same table.

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

#include "minutes.h"
#include <cstring>

#include "app_resources.h"
#include "platform/web_page.h"
#include "platform/window_frame.h"
#include "picture.h"
#include "run_controls.h"
#include "shape.h"
#include "text_label.h"
#include "tform9.h"

namespace {

const QString caption = QStringLiteral("Talvenor\u3000倒數計時器");
const QString banner = QStringLiteral("支持GPU通用公共授權");
const QString logoHint = QStringLiteral("Double Click 進入Talvenor");

// Every control's place in its parent, its font's pixel size and, for the
// shapes, the width of the outline: the window at scale 1.
struct Placement {
    const char* name;
    const char* parent;
    QRect rect;
    int fontPixels;  // 0: no font of its own
    int outline;     // 0: not a shape
};

constexpr Placement layoutTable[] = {
    {"Shape4", "Form9", {0, 0, 773, 1}, 0, 1},
    {"Shape3", "Form9", {0, 502, 773, 1}, 0, 1},
    {"Shape2", "Form9", {0, 1, 1, 501}, 0, 1},
    {"Shape1", "Form9", {772, 1, 1, 501}, 0, 1},
    {"Panel1", "Form9", {1, 1, 771, 501}, 0, 0},
    {"ClockBackGround", "Panel1", {67, 48, 641, 209}, 0, 3},
    {"txtDOT", "Panel1", {296, 48, 44, 179}, 160, 0},
    {"hour0", "Panel1", {96, 64, 80, 179}, 160, 0},
    {"hour1", "Panel1", {200, 64, 80, 179}, 160, 0},
    {"minute0", "Panel1", {372, 64, 80, 179}, 160, 0},
    {"minute1", "Panel1", {470, 64, 80, 179}, 160, 0},
    {"second0", "Panel1", {571, 120, 48, 109}, 96, 0},
    {"second1", "Panel1", {633, 120, 48, 109}, 96, 0},
    {"btnReset", "Panel1", {67, 289, 144, 57}, 32, 0},
    {"btnPause", "Panel1", {264, 289, 144, 57}, 32, 0},
    {"btnStart", "Panel1", {475, 289, 233, 113}, 32, 0},
    {"Panel2", "Panel1", {0, 425, 771, 76}, 0, 0},
    {"imgLogo", "Panel2", {0, 0, 67, 76}, 0, 0},
    {"Panel3", "Panel2", {67, 0, 704, 76}, 0, 0},
    {"txtGPU", "Panel3", {0, 0, 704, 32}, 32, 0},
    {"txtWebAddr", "Panel3", {0, 27, 704, 32}, 24, 0},
    {"sbSetClock", "Panel3", {0, 59, 704, 17}, 0, 0},
};

const Placement& placement(const char* name)
{
    for (const Placement& p : layoutTable)
        if (std::strcmp(p.name, name) == 0)
            return p;
    qFatal("no control named %s in the layout", name);
}

// Where a control's top left corner lies in the window, at scale 1.
QPoint originInWindow(const char* name)
{
    if (std::strcmp(name, "Form9") == 0)
        return {};
    const Placement& p = placement(name);
    return originInWindow(p.parent) + p.rect.topLeft();
}

// Each text is drawn from its own face alone: the digits, the buttons'
// words and the web address are Latin letters and digits their faces have,
// and the banner's face has both banner texts (the program's own cut of it
// holds exactly those). Without it Qt would build a chain of fallback fonts
// for each face at the first paint, a search of every installed font
// (fontconfig's sort) that cost about 5 ms of start-up for the four faces.
QFont fontOf(const char* family, const char* control)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(placement(control).fontPixels);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QWidget* panel(const char* name, QWidget* parent)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(placement(name).rect);
    p->setAutoFillBackground(true);
    QPalette palette = p->palette();
    palette.setColor(QPalette::Window, Qt::white);
    p->setPalette(palette);
    return p;
}

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(placement(name).rect);
    return widget;
}

QPushButton* button(const char* name, const char* text, QWidget* parent)
{
    auto* b = named(new QPushButton(QString::fromLatin1(text), parent), name);
    b->setFont(fontOf("Tahoma", name));
    b->setEnabled(false);
    return b;
}

// The window's frame edges and the clock's rectangle: blue on white.
Shape* blueShape(const char* name, QWidget* parent)
{
    return named(new Shape(Qt::blue, placement(name).outline, Qt::white, parent), name);
}

}  // namespace

void TForm9::buildLayout()
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(clientWidth, clientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    for (const char* edge : {"Shape4", "Shape3", "Shape2", "Shape1"})
        blueShape(edge, this);

    Panel1 = panel("Panel1", this);

    // Creation order is painting order: the rectangle first, then the colon,
    // minutes, hours and seconds over it.
    ClockBackGround = blueShape("ClockBackGround", Panel1);
    const auto clockLabel = [&](const char* name, const QString& text) {
        return named(new TextLabel(text, fontOf("Times New Roman", name), Qt::blue, Panel1), name);
    };
    using countdown::Place;
    auto at = [this](Place p) -> TextLabel*& { return m_places[static_cast<int>(p)]; };
    txtDOT = clockLabel("txtDOT", QStringLiteral(":"));
    at(Place::minute0) = clockLabel("minute0", QStringLiteral("0"));
    at(Place::minute1) = clockLabel("minute1", QStringLiteral("0"));
    at(Place::hour1) = clockLabel("hour1", QStringLiteral("0"));
    at(Place::hour0) = clockLabel("hour0", QStringLiteral("0"));
    at(Place::second1) = clockLabel("second1", QStringLiteral("0"));
    at(Place::second0) = clockLabel("second0", QStringLiteral("0"));

    btnReset = button("btnReset", "RESET", Panel1);
    btnPause = button("btnPause", countdown::pauseCaption, Panel1);
    btnStart = button("btnStart", "START", Panel1);

    Panel2 = panel("Panel2", Panel1);
    imgLogo = named(new Picture(app_resources::logoImage, logoHint, Panel2), "imgLogo");
    Panel3 = panel("Panel3", Panel2);
    txtGPU = named(new TextLabel(banner, fontOf("DFKai-SB", "txtGPU"), Qt::cyan, Panel3), "txtGPU");
    txtWebAddr = named(new TextLabel(platform::makerHost(), fontOf("Ebrima", "txtWebAddr"),
                                     Qt::green, Panel3),
                       "txtWebAddr");
    sbSetClock = named(new QScrollBar(Qt::Horizontal, Panel3), "sbSetClock");
    sbSetClock->setRange(countdown::minMinutes, countdown::maxMinutes);
    sbSetClock->setValue(m_settings.minutes);
    sbSetClock->setSingleStep(1);
    sbSetClock->setPageStep(1);
    sbSetClock->setFocusPolicy(Qt::StrongFocus);

    setTabOrder(sbSetClock, btnStart);
    setTabOrder(btnStart, btnPause);
    setTabOrder(btnPause, btnReset);

    // Attached after the position is set, so building the layout fires nothing.
    connect(sbSetClock, &QScrollBar::valueChanged, this, &TForm9::sbSetClockChange);
    connect(btnStart, &QPushButton::clicked, this, &TForm9::btnStartClick);
    connect(btnPause, &QPushButton::clicked, this, &TForm9::btnPauseClick);
    connect(btnReset, &QPushButton::clicked, this, &TForm9::btnResetClick);
    connect(imgLogo, &Picture::doubleClicked, this, &TForm9::imgLogoClick);
    connect(txtGPU, &TextLabel::doubleClicked, this, &TForm9::imgLogoClick);
    connect(txtWebAddr, &TextLabel::doubleClicked, this, &TForm9::imgLogoClick);
    // A double-click anywhere on the clock switches the projector view.
    connect(ClockBackGround, &Shape::doubleClicked, this, &TForm9::toggleFullScreenView);
    connect(txtDOT, &TextLabel::doubleClicked, this, &TForm9::toggleFullScreenView);
    for (TextLabel* digit : m_places)
        connect(digit, &TextLabel::doubleClicked, this, &TForm9::toggleFullScreenView);
}

// Places every control as the layout has it, scaled by `scale` around the
// window's top left corner and moved by `offset`. Each edge is scaled from its
// place in the window, not in its parent, so neighbours that touch at scale 1
// still touch at any scale and rounding never adds up down the panels.
void TForm9::applyScale(double scale, QPoint offset)
{
    const auto edge = [scale](int x) { return int(std::lround(x * scale)); };
    for (const Placement& p : layoutTable) {
        auto* control = findChild<QWidget*>(QLatin1String(p.name));
        const QPoint parentAt = originInWindow(p.parent);
        const QPoint at = parentAt + p.rect.topLeft();
        // The window's own children carry the offset; deeper ones move with them.
        const QPoint parentTopLeft = std::strcmp(p.parent, "Form9") == 0
                                         ? -offset
                                         : QPoint(edge(parentAt.x()), edge(parentAt.y()));
        const QPoint topLeft(edge(at.x()), edge(at.y()));
        const QSize size(edge(at.x() + p.rect.width()) - topLeft.x(),
                         edge(at.y() + p.rect.height()) - topLeft.y());
        control->setGeometry(QRect(topLeft - parentTopLeft, size));
        if (p.fontPixels > 0) {
            QFont font = control->font();
            font.setPixelSize(std::max(1, edge(p.fontPixels)));
            control->setFont(font);
        }
        if (auto* shape = qobject_cast<Shape*>(control))
            shape->setOutlineWidth(std::max(1, edge(p.outline)));
    }
    placeStripLines();
}

// The strip's docking: the banner on top, the scroll bar along the bottom
// edge and the web address line directly above it; with the scroll bar hidden
// the address line drops to the bottom edge.
void TForm9::placeStripLines()
{
    const int bottom = Panel3->height() - (sbSetClock->isHidden() ? 0 : sbSetClock->height());
    txtWebAddr->move(0, bottom - txtWebAddr->height());
    sbSetClock->move(0, Panel3->height() - sbSetClock->height());
}

// Centred on its screen's whole area, taskbar included (the primary screen
// unless the command line chose another), by the window's outer size. Before
// the window is first shown, under an X11 window manager only an answer from
// the manager tells the frame; on Windows the frame geometry has it already,
// and a bare X server draws none.
void TForm9::centreOnScreen()
{
    const QScreen* screen = homeScreen();
    if (!screen)
        return;
    const std::optional<QMargins> frame = platform::frameBeforeShowing(windowHandle());
    const QRect area = screen->geometry();
    const QSize outer = frame ? size().grownBy(*frame) : frameGeometry().size();
    const int left = std::max(area.left(), area.left() + (area.width() - outer.width()) / 2);
    const int top = std::max(area.top(), area.top() + (area.height() - outer.height()) / 2);
    // setGeometry places the client area; move places the frame where Qt
    // knows it, which under X11 is not yet.
    if (frame)
        setGeometry(QRect(QPoint(left + frame->left(), top + frame->top()), size()));
    else
        move(left, top);
}
