#include "recordingautomation.h"

#include <QDir>
#include <QFile>
#include <QStringList>

AutomationFactory AutomationRecorder::factory()
{
    return [this] { return std::make_unique<RecordingAutomation>(*this, QStringLiteral("application")); };
}

RecordingAutomation::RecordingAutomation(AutomationRecorder &recorder, const QString &name)
    : recorder(recorder)
    , name(name)
{
    ++recorder.created;
    ++recorder.alive;
}

RecordingAutomation::~RecordingAutomation()
{
    --recorder.alive;
}

bool RecordingAutomation::setControl(const QString &control)
{
    recorder.calls.append({name, QStringLiteral("setControl"), control, {}});
    return recorder.controlResult;
}

QVariant RecordingAutomation::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    recorder.calls.append({name, QStringLiteral("dynamicCall"), QString::fromLatin1(member), args});
    const bool saveAs = QString::fromLatin1(member).startsWith(QLatin1String("SaveAs("));
    if (ok)
        *ok = !(saveAs && recorder.saveAsRaises) && !recorder.failingObjects.contains(name);
    if (!saveAs)
        return QVariant();
    if (!recorder.saveAsWrites.isNull()) {
        // The server's path form has backslashes, whatever the platform.
        QFile file(args.value(0).toString().replace(QLatin1Char('\\'), QDir::separator()));
        if (file.open(QIODevice::WriteOnly))
            file.write(recorder.saveAsWrites);
    }
    return recorder.saveAsResult;
}

bool RecordingAutomation::setProperty(const char *property, const QVariant &value)
{
    recorder.calls.append({name, QStringLiteral("setProperty"), QString::fromLatin1(property), {value}});
    return !recorder.failingObjects.contains(name);
}

std::unique_ptr<IAutomationObject> RecordingAutomation::querySubObject(const char *member, const QVariantList &args)
{
    recorder.calls.append({name, QStringLiteral("querySubObject"), QString::fromLatin1(member), args});
    QStringList texts;
    for (const QVariant &arg : args)
        texts.append(arg.toString());
    const QString memberName = QString::fromLatin1(member).section(QLatin1Char('('), 0, 0);
    const QString subName = QStringLiteral("%1(%2)").arg(memberName, texts.join(QLatin1Char(',')));
    if (recorder.missingObjects.contains(subName))
        return nullptr;
    return std::make_unique<RecordingAutomation>(recorder, subName);
}
