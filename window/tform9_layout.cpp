// The window's controls: positions and sizes in pixels at 96 DPI, as the
// teacher sees them on the projector. Qt scales them with the screen.

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "app_resources.h"
#include "platform/web_page.h"
#include "platform/window_frame.h"
#include "tform9.h"
#include "picture.h"
#include "shape.h"
#include "text_label.h"

namespace {

const QString caption = QStringLiteral("Talvenor\u3000倒數計時器");
const QString banner = QStringLiteral("支持GPU通用公共授權");
const QString logoHint = QStringLiteral("Double Click 進入Talvenor");

QFont fontOf(const char* family, int pixelSize)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QWidget* panel(const char* name, QWidget* parent, QRect geometry)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    p->setAutoFillBackground(true);
    QPalette palette = p->palette();
    palette.setColor(QPalette::Window, Qt::white);
    p->setPalette(palette);
    return p;
}

template <typename W>
W* named(W* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* button(const char* name, const char* text, QWidget* parent, QRect geometry)
{
    auto* b = named(new QPushButton(QString::fromLatin1(text), parent), name, geometry);
    b->setFont(fontOf("Tahoma", 32));
    b->setEnabled(false);
    return b;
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

    const QColor frame = Qt::blue;
    named(new Shape(frame, 1, Qt::white, this), "Shape4", {0, 0, 773, 1});
    named(new Shape(frame, 1, Qt::white, this), "Shape3", {0, 502, 773, 1});
    named(new Shape(frame, 1, Qt::white, this), "Shape2", {0, 1, 1, 501});
    named(new Shape(frame, 1, Qt::white, this), "Shape1", {772, 1, 1, 501});

    Panel1 = panel("Panel1", this, {1, 1, 771, 501});

    // Creation order is painting order: the rectangle first, then the colon,
    // minutes, hours and seconds over it.
    ClockBackGround = named(new Shape(Qt::blue, 3, Qt::white, Panel1), "ClockBackGround",
                            {67, 48, 641, 209});
    const QFont big = fontOf("Times New Roman", 160);
    const QFont small = fontOf("Times New Roman", 96);
    const auto clockLabel = [&](const char* name, const QString& text, const QFont& font,
                                QRect geometry) {
        return named(new TextLabel(text, font, Qt::blue, Panel1), name, geometry);
    };
    using countdown::Place;
    auto at = [this](Place p) -> TextLabel*& { return m_places[static_cast<int>(p)]; };
    txtDOT = clockLabel("txtDOT", QStringLiteral(":"), big, {296, 48, 44, 179});
    at(Place::minute0) = clockLabel("minute0", QStringLiteral("0"), big, {372, 64, 80, 179});
    at(Place::minute1) = clockLabel("minute1", QStringLiteral("0"), big, {470, 64, 80, 179});
    at(Place::hour1) = clockLabel("hour1", QStringLiteral("0"), big, {200, 64, 80, 179});
    at(Place::hour0) = clockLabel("hour0", QStringLiteral("0"), big, {96, 64, 80, 179});
    at(Place::second1) = clockLabel("second1", QStringLiteral("0"), small, {633, 120, 48, 109});
    at(Place::second0) = clockLabel("second0", QStringLiteral("0"), small, {571, 120, 48, 109});

    btnReset = button("btnReset", "RESET", Panel1, {67, 289, 144, 57});
    btnPause = button("btnPause", "PAUSE", Panel1, {264, 289, 144, 57});
    btnStart = button("btnStart", "START", Panel1, {475, 289, 233, 113});

    Panel2 = panel("Panel2", Panel1, {0, 425, 771, 76});
    imgLogo = named(new Picture(QString::fromLatin1(app_resources::logoPath), logoHint, Panel2),
                    "imgLogo", {0, 0, 67, 76});
    Panel3 = panel("Panel3", Panel2, {67, 0, 704, 76});
    txtGPU = named(new TextLabel(banner, fontOf("DFKai-SB", 32), Qt::cyan, Panel3), "txtGPU",
                   {0, 0, 704, 32});
    txtWebAddr = named(new TextLabel(platform::makerHost(), fontOf("Ebrima", 24), Qt::green, Panel3),
                       "txtWebAddr", {0, 27, 704, 32});
    sbSetClock = named(new QScrollBar(Qt::Horizontal, Panel3), "sbSetClock", {0, 59, 704, 17});
    sbSetClock->setRange(1, 180);
    sbSetClock->setValue(30);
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
    connect(&m_timGO.timer(), &QTimer::timeout, this, &TForm9::timGOTimer);
    connect(&m_timBeep.timer(), &QTimer::timeout, this, &TForm9::timBeepTimer);
    connect(&m_timGPU.timer(), &QTimer::timeout, this, &TForm9::timGPUTimer);
    connect(imgLogo, &Picture::doubleClicked, this, &TForm9::imgLogoClick);
    connect(txtGPU, &TextLabel::doubleClicked, this, &TForm9::imgLogoClick);
    connect(txtWebAddr, &TextLabel::doubleClicked, this, &TForm9::imgLogoClick);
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

// Centred on the primary screen's whole area, taskbar included, by the
// window's outer size, once, before the window is first shown. Under an X11
// window manager only an answer from the manager tells the frame this early;
// on Windows the frame geometry has it already, and a bare X server draws none.
void TForm9::centreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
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
