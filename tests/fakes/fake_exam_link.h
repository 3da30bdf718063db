#pragma once

// The exam link as the window sees it, without a broker: what the window
// publishes and reports is recorded, and a test makes the office's states
// and the link's changes arrive.

#include <QList>
#include <QString>

#include "exam_link.h"

namespace fakes {

class FakeExamLink final : public exam_link::ExamLink {
public:
    explicit FakeExamLink(exam_link::Role role) : m_role(role) {}
    exam_link::Role role() const override { return m_role; }
    QString exam() const override { return QStringLiteral("hall-b"); }
    QString room() const override { return QStringLiteral("room12"); }
    void publishState(exam_link::ExamState state) override { published.append(state); }
    void reportShown(const QString& text) override { shows = text; }
    double offsetMs() const override { return offset; }
    bool isUp() const override { return true; }

    void arrive(const exam_link::ExamState& state) { emit stateArrived(state); }
    void linkUp(bool up) { emit linkChanged(up, up ? QString() : QStringLiteral("connection lost")); }
    void down(const QString& detail) { emit linkChanged(false, detail); }
    void refuse(const QString& detail) { emit linkChanged(false, detail, true); }

    QList<exam_link::ExamState> published;
    QString shows;
    double offset = 0;

private:
    exam_link::Role m_role;
};

}  // namespace fakes
