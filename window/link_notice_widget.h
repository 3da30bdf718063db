#pragma once

// The exam link's line on a window's screen (link_notice.h says what it
// reads): small muted letters drawn over whatever lies behind them, nothing
// else painted, clicks passed through. Its place and letter size are given
// at scale 1 and scaled with the view. Screen readers find it as the
// window's status bar, and hear once, through a notification beside it,
// when the link is lost, refused, or back.

#include <QAccessible>
#include <QDateTime>
#include <QFont>
#include <QWidget>
#include <functional>

#include "link_notice.h"

namespace accessibility {
class LiveRegion;
}

class LinkNotice : public QWidget {
    Q_OBJECT
public:
    // Takes each announcement to the system's own screen readers as well.
    using Announcer = std::function<void(const QString& text)>;

    // `place` and `pixelSize` in the parent at scale 1.
    LinkNotice(QRect place, int pixelSize, Announcer announceToSystem, QWidget* parent);
    ~LinkNotice() override;

    // The link as it is at `now`, on the window's wall clock.
    void showLink(const link_notice::Link& link, const QDateTime& now);
    void setScale(double scale);

    const link_notice::Notice& notice() const { return m_notice; }
    QString detail() const { return m_detail; }  // the link's own words when down
    QColor colour() const;
    QAccessibleInterface* liveRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitFont();
    void announce(const QString& text);

    const QRect m_place;
    const int m_pixelSize;
    Announcer m_announceToSystem;
    double m_scale = 1.0;
    QFont m_font;
    link_notice::History m_history;
    link_notice::Notice m_notice;
    QString m_detail;
    accessibility::LiveRegion* m_live = nullptr;  // owned by Qt's accessibility cache, by id
    QAccessible::Id m_liveId = 0;
};
