#pragma once

#include <automationfactory.h>
#include <iautomationobject.h>

#include <QSet>
#include <QString>
#include <QVector>

// One call on a recorded automation object.
struct AutomationCall
{
    QString object;    // "application", or the sub-object's query, e.g. "Range(B2:B4)"
    QString operation; // setControl, dynamicCall, setProperty or querySubObject
    QString member;
    QVariantList args;
};

// The log and the switches that the recording objects share. Sub-objects are
// named after the query that made them: the member's name and its arguments.
class AutomationRecorder
{
public:
    QVector<AutomationCall> calls;
    int created = 0;
    int alive = 0;
    bool controlResult = true;
    QVariant saveAsResult = true;
    bool saveAsRaises = false;  // SaveAs reports that the server raised an error
    QByteArray saveAsWrites;    // written at SaveAs's path unless null
    QSet<QString> missingObjects; // queries, by name, that give no object
    QSet<QString> failingObjects; // objects, by name, whose calls and property writes fail

    // A factory of recording application objects for setAutomationFactory.
    AutomationFactory factory();
};

class RecordingAutomation : public IAutomationObject
{
public:
    RecordingAutomation(AutomationRecorder &recorder, const QString &name);
    ~RecordingAutomation() override;

    bool setControl(const QString &name) override;
    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    bool setProperty(const char *name, const QVariant &value) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    AutomationRecorder &recorder;
    QString name;
};
