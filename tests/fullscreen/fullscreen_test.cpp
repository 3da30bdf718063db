// The full-screen projector view on a real X screen: the layout scaled by
// s = min(screen width / 773, screen height / 503), centred, drawn at the
// scaled sizes, working with mouse and keys, and the window exactly as laid
// out again afterwards. run_on_screen.sh starts the screen; SCREEN_SIZE says
// which size it must be, so the test cannot pass on another one.

#include <QGuiApplication>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <memory>

#include "tests/fakes/fake_window_services.h"
#include "tests/fakes/window_probe.h"
#include "picture.h"
#include "shape.h"
#include "tform9.h"
#include "text_label.h"

namespace {

struct Control {
    const char* name;
    QRect rect;  // in its parent, as laid out
};

// The layout at scale 1.
const Control layout[] = {
    {"Shape4", {0, 0, 773, 1}},          {"Shape3", {0, 502, 773, 1}},
    {"Shape2", {0, 1, 1, 501}},          {"Shape1", {772, 1, 1, 501}},
    {"Panel1", {1, 1, 771, 501}},        {"ClockBackGround", {67, 48, 641, 209}},
    {"txtDOT", {296, 48, 44, 179}},      {"hour0", {96, 64, 80, 179}},
    {"hour1", {200, 64, 80, 179}},       {"minute0", {372, 64, 80, 179}},
    {"minute1", {470, 64, 80, 179}},     {"second0", {571, 120, 48, 109}},
    {"second1", {633, 120, 48, 109}},    {"btnReset", {67, 289, 144, 57}},
    {"btnPause", {264, 289, 144, 57}},   {"btnStart", {475, 289, 233, 113}},
    {"Panel2", {0, 425, 771, 76}},       {"imgLogo", {0, 0, 67, 76}},
    {"Panel3", {67, 0, 704, 76}},        {"txtGPU", {0, 0, 704, 32}},
    {"txtWebAddr", {0, 27, 704, 32}},    {"sbSetClock", {0, 59, 704, 17}},
};

// Rows of a label's rectangle in which its text is drawn (a pixel with more
// blue than red by half), from a picture of the window.
int inkHeight(const QImage& shot, QRect area)
{
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() - c.red() > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    return top < 0 ? 0 : bottom - top + 1;
}

}  // namespace

class FullScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsScaleAndCentre_data();
    void controlsScaleAndCentre();
    void drawnAtTheScaledSizes();
    void logoFittedAgainFromItsSource();
    void runByMouseAndKeysAtFullScreen();
    void stripDocksAtFullScreen();
    void backToTheWindowAsLaidOut();

private:
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        return namedControl<T>(*m_form, name);
    }
    QRect inWindow(const char* name) const;
    QRect scaled(QRect r) const;
    void enterFullScreen();
    void clickAt(const char* name);
    QString shown() const { return clockShown(*m_form); }

    QRect m_screen;
    double m_scale = 0;
    QPoint m_offset;
    QHash<QString, QRect> m_windowPlaces;  // each control's place in the window at scale 1
    std::unique_ptr<fakes::FakeWindowServices> m_fake;
    std::unique_ptr<TForm9> m_form;
};

void FullScreenTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_screen = QGuiApplication::primaryScreen()->geometry();
    const QString want = qEnvironmentVariable("SCREEN_SIZE");
    QCOMPARE(QStringLiteral("%1x%2").arg(m_screen.width()).arg(m_screen.height()), want);
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    m_scale = std::min(m_screen.width() / 773.0, m_screen.height() / 503.0);
    m_offset = QPoint((m_screen.width() - qRound(773 * m_scale)) / 2,
                      (m_screen.height() - qRound(503 * m_scale)) / 2);
}

void FullScreenTest::init()
{
    m_form.reset();
    m_fake = std::make_unique<fakes::FakeWindowServices>();
    m_form = std::make_unique<TForm9>(m_fake->services());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTRY_COMPARE(shown(), QStringLiteral("00:30 00"));
    m_windowPlaces.clear();
    for (const Control& c : layout)
        m_windowPlaces.insert(QString::fromLatin1(c.name), inWindow(c.name));
}

void FullScreenTest::cleanup()
{
    m_form.reset();
}

QRect FullScreenTest::inWindow(const char* name) const
{
    const QWidget* w = child(name);
    return QRect(w->mapTo(m_form.get(), QPoint(0, 0)), w->size());
}

// Where a rectangle of the window at scale 1 lies in the full-screen view.
QRect FullScreenTest::scaled(QRect r) const
{
    const auto at = [this](double v) { return v * m_scale; };
    return QRect(QPoint(qRound(at(r.left())), qRound(at(r.top()))) + m_offset,
                 QPoint(qRound(at(r.left() + r.width())) - 1, qRound(at(r.top() + r.height())) - 1) +
                     m_offset);
}

void FullScreenTest::enterFullScreen()
{
    // F11 where a person presses it: at whatever control has the focus.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_F11);
    QVERIFY(m_form->isFullScreenView());
    QTRY_COMPARE(m_form->geometry(), m_screen);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// A click through the window system at the middle of the control's place on
// the screen, so it reaches whatever the window shows there.
void FullScreenTest::clickAt(const char* name)
{
    const QPoint middle = scaled(m_windowPlaces.value(QString::fromLatin1(name))).center();
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, middle);
}

void FullScreenTest::controlsScaleAndCentre_data()
{
    QTest::addColumn<QString>("name");
    for (const Control& c : layout)
        QTest::newRow(c.name) << QString::fromLatin1(c.name);
}

void FullScreenTest::controlsScaleAndCentre()
{
    QFETCH(QString, name);
    enterFullScreen();
    const QRect want = scaled(m_windowPlaces.value(name));
    const QRect got = inWindow(name.toLatin1().constData());
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(got.left(), want.left()) && near(got.top(), want.top()) &&
                 near(got.right(), want.right()) && near(got.bottom(), want.bottom()),
             qPrintable(QStringLiteral("at scale %1: got %2,%3 %4x%5, want %6,%7 %8x%9")
                            .arg(m_scale)
                            .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())
                            .arg(want.x()).arg(want.y()).arg(want.width()).arg(want.height())));
}

void FullScreenTest::drawnAtTheScaledSizes()
{
    // The digits' height as the font's outline has it at the layout's size:
    // the ink drawn is that within a pixel, at scale 1 and at scale s.
    const auto outlineHeight = [this](const char* name) {
        QPainterPath path;
        path.addText(0, 0, child(name)->font(), child<TextLabel>(name)->text());
        return path.boundingRect().height();
    };
    const double digit = outlineHeight("hour1");
    const double seconds = outlineHeight("second1");
    const QImage before = m_form->grab().toImage();
    const auto near = [](int ink, double want) { return std::abs(ink - want) <= 1.0; };
    const auto heights = [](int ink, double want) {
        return qPrintable(QStringLiteral("%1 rows drawn, %2 wanted").arg(ink).arg(want));
    };
    const int digitBefore = inkHeight(before, m_windowPlaces.value("hour1"));
    const int secondsBefore = inkHeight(before, m_windowPlaces.value("second1"));
    QVERIFY2(near(digitBefore, digit), heights(digitBefore, digit));
    QVERIFY2(near(secondsBefore, seconds), heights(secondsBefore, seconds));

    enterFullScreen();
    const QImage shot = m_form->grab().toImage();
    QCOMPARE(shot.size(), m_screen.size());
    // Fonts of the scaled pixel sizes, not the small drawing magnified.
    QCOMPARE(child("hour1")->font().pixelSize(), qRound(160 * m_scale));
    QCOMPARE(child("second1")->font().pixelSize(), qRound(96 * m_scale));
    QCOMPARE(child("btnStart")->font().pixelSize(), qRound(32 * m_scale));
    const int digitAfter = inkHeight(shot, inWindow("hour1"));
    const int secondsAfter = inkHeight(shot, inWindow("second1"));
    QVERIFY2(near(digitAfter, digit * m_scale), heights(digitAfter, digit * m_scale));
    QVERIFY2(near(secondsAfter, seconds * m_scale), heights(secondsAfter, seconds * m_scale));

    // The rectangle's outline, read down a column through its top edge.
    const QRect clock = inWindow("ClockBackGround");
    int rows = 0;
    for (int y = clock.top(); shot.pixelColor(clock.center().x(), y) == Qt::blue; ++y)
        ++rows;
    QCOMPARE(rows, qRound(3 * m_scale));

    // White all around the layout, blue frame at its edges.
    const QRect laidOut = scaled(QRect(0, 0, 773, 503));
    QCOMPARE(shot.pixelColor(laidOut.left(), laidOut.center().y()), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(laidOut.center().x(), laidOut.bottom()), QColor(Qt::blue));
    if (laidOut.left() > 0)
        QCOMPARE(shot.pixelColor(laidOut.left() - 1, laidOut.center().y()), QColor(Qt::white));
    if (laidOut.top() > 0)
        QCOMPARE(shot.pixelColor(laidOut.center().x(), laidOut.top() - 1), QColor(Qt::white));
}

void FullScreenTest::logoFittedAgainFromItsSource()
{
    auto* logo = child<Picture>("imgLogo");
    enterFullScreen();
    const QSize box = logo->size();
    const QSize fitted = fitPicture(QSize(580, 689), box);
    QCOMPARE(logo->drawnSize(), fitted);
    QVERIFY(fitted.height() > 76);
    const QImage image = logo->rendered(1.0);
    QCOMPARE(image.size(), fitted);
    // Rows and columns picked from the source, not averaged and not a
    // magnified small picture: every drawn pixel is the source's own, and
    // more distinct colours show than at the small size.
    const QImage source(QStringLiteral(":/resources/logo.bmp"));
    QSet<QRgb> sourceColours;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            sourceColours.insert(source.pixel(x, y) & 0xffffff);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb out = image.pixel(x, y);
            if (qAlpha(out) == 0)
                continue;
            ++drawn;
            QVERIFY2(sourceColours.contains(out & 0xffffff), "an averaged pixel was drawn");
        }
    QVERIFY(drawn > fitted.width() * fitted.height() / 5);
    // Drawn on the screen too, at its scaled place.
    const QImage shot = m_form->grab().toImage();
    const QRect place = inWindow("imgLogo");
    int onScreen = 0;
    for (int y = place.top(); y < place.top() + fitted.height(); ++y)
        for (int x = place.left(); x < place.left() + fitted.width(); ++x)
            onScreen += shot.pixelColor(x, y) != Qt::white;
    QVERIFY(onScreen > drawn / 2);
}

void FullScreenTest::runByMouseAndKeysAtFullScreen()
{
    enterFullScreen();
    const auto buttons = [this] { return buttonStates(*m_form); };
    // The scroll bar keeps its keys: Right adds a minute.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Right);
    QCOMPARE(shown(), QStringLiteral("00:31 00"));

    clickAt("btnStart");
    QCOMPARE(buttons(), QStringLiteral("-++ PAUSE"));
    m_fake->time.advance(1010);
    QCOMPARE(shown(), QStringLiteral("00:30 59"));
    clickAt("btnPause");
    QCOMPARE(buttons(), QStringLiteral("-++ RESUME"));
    m_fake->time.advance(5000);
    QCOMPARE(shown(), QStringLiteral("00:30 59"));
    clickAt("btnPause");
    QCOMPARE(buttons(), QStringLiteral("-++ PAUSE"));
    m_fake->time.advance(1010);
    QCOMPARE(shown(), QStringLiteral("00:30 58"));
    // Space presses the button with the focus, as in the window.
    child("btnPause")->setFocus();
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Space);
    QCOMPARE(buttons(), QStringLiteral("-++ RESUME"));
    clickAt("btnReset");
    QCOMPARE(buttons(), QStringLiteral("+-- PAUSE"));
    QCOMPARE(shown(), QStringLiteral("00:31 00"));
    QVERIFY(m_form->isFullScreenView());
}

void FullScreenTest::stripDocksAtFullScreen()
{
    const auto bottomOf = [this](const char* name) { return inWindow(name).bottom(); };
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    enterFullScreen();
    // The scroll bar is hidden while counting: the address line takes the bottom edge.
    QVERIFY(child("sbSetClock")->isHidden());
    QCOMPARE(bottomOf("txtWebAddr"), bottomOf("Panel3"));
    // And in the window again, where it lies at the layout's 44.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_F11);
    QTRY_COMPARE(m_form->size(), QSize(773, 503));
    QCOMPARE(child("txtWebAddr")->geometry(), QRect(0, 44, 704, 32));
    enterFullScreen();
    QCOMPARE(bottomOf("txtWebAddr"), bottomOf("Panel3"));
    clickAt("btnReset");
    QVERIFY(child("sbSetClock")->isVisible());
    QCOMPARE(bottomOf("sbSetClock"), bottomOf("Panel3"));
    QCOMPARE(inWindow("txtWebAddr").bottom() + 1, inWindow("sbSetClock").top());
}

void FullScreenTest::backToTheWindowAsLaidOut()
{
    m_form->move(40, 30);
    QTRY_COMPARE(m_form->pos(), QPoint(40, 30));
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"F11", [this] { QTest::keyClick(m_form->windowHandle(), Qt::Key_F11); }},
        {"Esc", [this] { QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape); }},
        {"double-click on a digit",
         [this] {
             QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {},
                                inWindow("minute1").center());
         }},
        {"double-click on the rectangle",
         [this] {
             QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {},
                                inWindow("ClockBackGround").topLeft() + QPoint(10, 10));
         }},
    };
    for (const Way& way : ways) {
        enterFullScreen();
        way.leave();
        QVERIFY2(!m_form->isFullScreenView(), way.name);
        QTRY_COMPARE(m_form->geometry(), QRect(40, 30, 773, 503));
        QCOMPARE(m_form->minimumSize(), QSize(773, 503));
        QCOMPARE(m_form->maximumSize(), QSize(773, 503));
        for (const Control& c : layout)
            QVERIFY2(child(c.name)->geometry() == c.rect,
                     qPrintable(QStringLiteral("%1 after %2").arg(c.name, way.name)));
        QCOMPARE(child("hour0")->font().pixelSize(), 160);
        QCOMPARE(child("second0")->font().pixelSize(), 96);
        QCOMPARE(child("btnReset")->font().pixelSize(), 32);
        QCOMPARE(child("txtWebAddr")->font().pixelSize(), 24);
    }
    // In the window Esc changes nothing; a double-click on the clock opens the view.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape);
    QVERIFY(!m_form->isFullScreenView());
    QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {}, inWindow("hour0").center());
    QVERIFY(m_form->isFullScreenView());
}

QTEST_MAIN(FullScreenTest)
#include "fullscreen_test.moc"
