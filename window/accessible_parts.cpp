/*
 * Decides what assistive tools find in the main window. Qt asks windowPartFactory for an element,
 * and a widget of one of the window's own classes, inside a window that has a WindowAccessibility,
 * gets a WindowPart. That one class plays several parts, choosing by the widget's object name on
 * each call, so renaming a widget changes how it is read. The clock's texts come from the
 * countdown engine through ownerOf, and its one child is the LiveRegion, which borrows its place,
 * window and visibility from the clock.
 */
#include "accessible_parts.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QStringList>

#include "accessibility.h"
#include "picture.h"
#include "shape.h"
#include "text_label.h"

namespace accessibility {

namespace {

enum class Part { container, hidden, clock, logo, stripLine };

// Decided on each call, not when Qt first asks for an element, which may be
// before the layout has named the widget.
Part partOf(const QWidget* widget)
{
    // The frame lines are decoration; the digits and the colon are read as
    // one clock through ClockBackGround, the rectangle behind them.
    static const QStringList hidden{
        QStringLiteral("Shape1"),  QStringLiteral("Shape2"),  QStringLiteral("Shape3"),
        QStringLiteral("Shape4"),  QStringLiteral("txtDOT"),  QStringLiteral("hour0"),
        QStringLiteral("hour1"),   QStringLiteral("minute0"), QStringLiteral("minute1"),
        QStringLiteral("second0"), QStringLiteral("second1")};
    const QString& name = widget->objectName();
    if (name == u"ClockBackGround")
        return Part::clock;
    if (name == u"imgLogo")
        return Part::logo;
    if (name == u"txtGPU" || name == u"txtWebAddr")
        return Part::stripLine;
    if (hidden.contains(name))
        return Part::hidden;
    // A name not listed above, or none at all, gives a container, so a new decorative widget shows
    // up in the tree until it joins the hidden list.
    return Part::container;
}

// childCount, child and indexOfChild must describe the same list, since a tool walks from one to
// the other; outside the clock all three build it anew with shownChildren.
class WindowPart : public QAccessibleWidget {
public:
    explicit WindowPart(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override
    {
        switch (partOf(widget())) {
            // Qt's Linux bridge knows no clock role and would report "unknown",
            // which screen readers pass over; a label is read out.
            case Part::clock:
                return QAccessible::StaticText;
            case Part::logo:
            case Part::stripLine:
                return QAccessible::Link;
            default:
                return widget()->isWindow() ? QAccessible::Window : QAccessibleWidget::role();
        }
    }

    QString text(QAccessible::Text t) const override
    {
        const Part part = partOf(widget());
        if (part == Part::clock)
            return clockText(t);
        // The casts below rest on object names alone: imgLogo has to be a Picture, txtGPU and
        // txtWebAddr have to be TextLabels.
        if (part == Part::logo || part == Part::stripLine) {
            if (t == QAccessible::Name)
                return part == Part::logo
                           ? QCoreApplication::translate("accessibility", "Talvenor logo")
                           : static_cast<TextLabel*>(widget())->text();
            // The logo says what its tooltip says; the lines say where they lead.
            if (t == QAccessible::Description)
                return part == Part::logo ? static_cast<Picture*>(widget())->hint()
                                          : QCoreApplication::translate(
                                                "accessibility", "Opens the maker's web page");
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        if (partOf(widget()) == Part::clock)
            return liveRegion() ? 1 : 0;
        return int(shownChildren().size());
    }

    QAccessibleInterface* child(int index) const override
    {
        if (partOf(widget()) == Part::clock)
            return index == 0 ? liveRegion() : nullptr;
        const QList<QWidget*> children = shownChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (partOf(widget()) == Part::clock)
            return child == liveRegion() ? 0 : -1;
        // An element without an object, such as a LiveRegion, casts to null, which the list never
        // holds, so the answer is -1.
        return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    // A double-click opens the maker's page; an assistive tool presses instead.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (isLink())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        // Invoked by name, which the compiler does not check: the classes of both kinds of link
        // need a parameterless signal or slot called doubleClicked.
        if (isLink() && action == pressAction())
            QMetaObject::invokeMethod(widget(), "doubleClicked");
        else
            QAccessibleWidget::doAction(action);
    }

private:
    bool isLink() const
    {
        const Part part = partOf(widget());
        return part == Part::logo || part == Part::stripLine;
    }

    // Each text is worked out from the engine when asked for, so there is no stored copy to
    // refresh. Without an owner all of them are empty.
    QString clockText(QAccessible::Text t) const
    {
        const WindowAccessibility* owner = ownerOf(widget());
        if (!owner)
            return {};
        switch (t) {
            case QAccessible::Name:
                return timeLeftInWords(owner->engine().state().Counter);
            case QAccessible::Description:
                return runStateInWords(owner->engine().runState());
            case QAccessible::Value:
                return clockFace(owner->engine().state());
            default:
                return {};
        }
    }

    QAccessibleInterface* liveRegion() const
    {
        const WindowAccessibility* owner = ownerOf(widget());
        return owner ? owner->liveRegion() : nullptr;
    }

    // Takes the direct children in the widget's own order and leaves out separate windows, such as
    // dialogs, and the parts marked hidden. A child that is just not visible stays in, so indexes
    // do not shift when one is shown or hidden.
    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> shown;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && partOf(w) != Part::hidden)
                shown.append(w);
        }
        return shown;
    }
};

// Qt calls this with the widget's class name, then with its base classes' names in turn, until
// some factory returns an element. Null claims nothing and lets Qt go on looking, as for a widget
// whose window has no WindowAccessibility.
QAccessibleInterface* windowPartFactory(const QString& className, QObject* object)
{
    const bool ours = className == u"TForm9" || className == u"Shape" ||
                      className == u"TextLabel" || className == u"Picture" ||
                      className == u"QWidget";
    auto* widget = qobject_cast<QWidget*>(object);
    if (!ours || !widget || !ownerOf(widget))
        return nullptr;
    // Of the classes that get this far up, only the plain panels are ours;
    // anything else keeps the element Qt gives it.
    if (className == u"QWidget" && widget->metaObject() != &QWidget::staticMetaObject)
        return nullptr;
    return new WindowPart(widget);
}

}  // namespace

void installWindowParts()
{
    // The comma expression gives the void call a value to store; a local static is initialised on
    // the first call only, so later calls skip the installing.
    static const bool installed = (QAccessible::installFactory(windowPartFactory), true);
    Q_UNUSED(installed);
}

QWindow* LiveRegion::window() const
{
    const QAccessibleInterface* clock = parent();
    return clock ? clock->window() : nullptr;
}

QAccessibleInterface* LiveRegion::parent() const
{
    // Null once the clock widget is destroyed, because the QPointer clears itself; window and rect
    // test for that.
    return QAccessible::queryAccessibleInterface(m_clock.data());
}

QString LiveRegion::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? m_text : QString();
}

QRect LiveRegion::rect() const
{
    const QAccessibleInterface* clock = parent();
    return clock ? clock->rect() : QRect();
}

QAccessible::State LiveRegion::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !m_clock || !m_clock->isVisible();
    return state;
}

}  // namespace accessibility
