#pragma once

// The exam's details as the office (or a single timer) sets them for the
// hall view: title, centre, up to six papers with their lengths, and the
// extra times. Opened with Ctrl+D; what it gives is checked as the command
// line checks it, and an office sends it to every room.

#include <QDialog>
#include <QList>

#include "exam_details.h"

class QLabel;
class QLineEdit;
class QSpinBox;

class ExamDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExamDetailsDialog(const countdown::ExamDetails& details, QWidget* parent = nullptr);

    // The details as entered; valid once the dialog is accepted.
    countdown::ExamDetails details() const;

    void accept() override;

private:
    // Empty when the entries are good; otherwise what to mend.
    QString problem() const;

    QLineEdit* m_title = nullptr;
    QLineEdit* m_centre = nullptr;
    QList<QLineEdit*> m_paperTitles;
    QList<QSpinBox*> m_paperMinutes;
    QLineEdit* m_extraTimes = nullptr;
    QLabel* m_problem = nullptr;
};
