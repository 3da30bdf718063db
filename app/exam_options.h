#pragma once

// The options of a timer that leads or follows an exam sat in several rooms,
// from the command line, the machine's exam settings (an administrator's,
// platform/machine_settings.h) and the user's exams settings file, in that
// order, checked and read into exam_link::LinkOptions. The settings are read
// only when --lead or --follow is given: a single timer reads nothing new.

#include <QCommandLineOption>
#include <QList>
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "link_options.h"
#include "topics.h"

class QCommandLineParser;

// For the parser's "missing value" error: "--lead needs a value: an exam
// name" when the error names one of the options `accepted` lists with what
// each takes; empty when it names none of them.
QString missingValueOf(const QString& parserError,
                       const QList<std::pair<const QCommandLineOption*, QString>>& accepted);

// The platform's exams settings file: on Linux
// ~/.config/talvenor-countdown/exams.conf.
QString examSettingsFile();

// The machine's exam settings, as platform::machineExamSettings() reads them;
// tests give a file of their own.
using MachineSettings = std::function<std::unique_ptr<QSettings>()>;

class ExamOptions {
public:
    explicit ExamOptions(const QString& settingsFile, MachineSettings machine = {});

    QList<QCommandLineOption> options() const;

    // After the parser has read the arguments: fills `link`, or returns the
    // one line that says which option or setting is wrong (no password in it).
    QString read(const QCommandLineParser& parser, exam_link::LinkOptions& link) const;

    // For the parser's "missing value" error: "--lead needs a value: ...", or
    // empty when the error is not about these options.
    QString missingValue(const QString& parserError) const;

    static constexpr int maxNameLength = exam_link::topics::maxNameLength;

private:
    QString m_settingsFile;
    MachineSettings m_machine;
    QCommandLineOption m_lead;
    QCommandLineOption m_follow;
    QCommandLineOption m_broker;
    QCommandLineOption m_user;
    QCommandLineOption m_passwordFile;
    QCommandLineOption m_caFile;
};
