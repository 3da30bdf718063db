/*
 * Shows an ExamDetails for editing and gives back what was entered. The constructor fills the
 * fields, details reads them into a new ExamDetails, and problem runs that through
 * countdown::detailsProblem. Pressing OK calls accept, which closes the dialog only when problem
 * finds nothing; otherwise the reason appears below the fields and the entries stay.
 */
#include "exam_details_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

ExamDetailsDialog::ExamDetailsDialog(const countdown::ExamDetails& details, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("examDetailsDialog"));
    setWindowTitle(tr("The exam's details"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Each text field made here gets an object name and a length limit; the dialog is its parent
    // and deletes it.
    const auto line = [this](const char* name, const std::string& text) {
        auto* edit = new QLineEdit(QString::fromStdString(text), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(countdown::maxDetailTextLength);
        return edit;
    };
    m_title = line("examTitle", details.title);
    m_centre = line("examCentre", details.centre);
    form->addRow(tr("&Title:"), m_title);
    form->addRow(tr("&Centre:"), m_centre);
    layout->addLayout(form);

    auto* papers = new QGridLayout;
    papers->addWidget(new QLabel(tr("Paper"), this), 0, 0);
    papers->addWidget(new QLabel(tr("Minutes (0: none)"), this), 0, 1);
    for (int i = 0; i < countdown::maxPapers; ++i) {
        // There is a row for each of the maxPapers papers; with two papers given, the rows from
        // the third on take a default Paper.
        const countdown::Paper paper =
            i < int(details.papers.size()) ? details.papers[std::size_t(i)] : countdown::Paper{};
        QLineEdit* title = line(qPrintable(QStringLiteral("paperTitle%1").arg(i + 1)), paper.title);
        title->setAccessibleName(tr("Title of paper %1").arg(i + 1));
        auto* minutes = new QSpinBox(this);
        minutes->setObjectName(QStringLiteral("paperMinutes%1").arg(i + 1));
        // The range is set before the value: a spin box starts out with 0 to 99 and would cut a
        // 120-minute paper to 99.
        minutes->setRange(0, countdown::maxPaperMinutes);
        minutes->setValue(paper.minutes);
        minutes->setAccessibleName(tr("Minutes of paper %1").arg(i + 1));
        papers->addWidget(title, i + 1, 0);
        papers->addWidget(minutes, i + 1, 1);
        // Both lists grow together, so one index means the same row in each when details reads
        // them.
        m_paperTitles << title;
        m_paperMinutes << minutes;
    }
    layout->addLayout(papers);

    QStringList percents;
    for (const int percent : details.extraPercents)
        percents << QString::number(percent);
    m_extraTimes = new QLineEdit(percents.join(QStringLiteral(", ")), this);
    m_extraTimes->setObjectName(QStringLiteral("extraTimes"));
    auto* extra = new QFormLayout;
    extra->addRow(tr("&Extra time in percent (e.g. 25, 50):"), m_extraTimes);
    layout->addLayout(extra);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("detailsProblem"));
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    layout->addWidget(m_problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExamDetailsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

countdown::ExamDetails ExamDetailsDialog::details() const
{
    countdown::ExamDetails details;
    details.title = m_title->text().trimmed().toStdString();
    details.centre = m_centre->text().trimmed().toStdString();
    // A row counts as soon as it has a title or minutes, so a half-filled one reaches the check
    // instead of vanishing. Blank rows drop out and the others close up: rows 1 and 3 filled give
    // two papers.
    for (int i = 0; i < m_paperTitles.size(); ++i)
        if (m_paperMinutes[i]->value() > 0 || !m_paperTitles[i]->text().trimmed().isEmpty())
            details.papers.push_back(
                {m_paperTitles[i]->text().trimmed().toStdString(), m_paperMinutes[i]->value()});
    // Empty parts are skipped, so 25,,50 gives 25 and 50, while 25,x gives 25 and -1. The -1 keeps
    // an unreadable entry in the list for detailsProblem to judge rather than dropping it unseen.
    for (const QString& part : m_extraTimes->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int percent = part.trimmed().toInt(&isNumber);
        details.extraPercents.push_back(isNumber ? percent : -1);
    }
    return details;
}

QString ExamDetailsDialog::problem() const
{
    const std::optional<countdown::DetailsProblem> problem = countdown::detailsProblem(details());
    if (!problem)
        return {};
    switch (*problem) {
    case countdown::DetailsProblem::PaperWithoutTitle:
    case countdown::DetailsProblem::PaperMinutes:
        return tr("Each paper needs a title and %1 to %2 minutes.")
            .arg(countdown::minPaperMinutes)
            .arg(countdown::maxPaperMinutes);
    default:
        // The fields hold no more papers, minutes or characters than allowed:
        // what is left to mend is the extra times, or a control character
        // pasted into a title, which these words do not name.
        return tr("Extra times are whole percentages from %1 to %2, each once, at most %3.")
            .arg(countdown::minExtraPercent)
            .arg(countdown::maxExtraPercent)
            .arg(countdown::maxExtraTimes);
    }
}

void ExamDetailsDialog::accept()
{
    const QString why = problem();
    // Set even when empty, which clears the message of an earlier try.
    m_problem->setText(why);
    if (why.isEmpty())
        QDialog::accept();
}
