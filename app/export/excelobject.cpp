#include "excelobject.h"

#include <QByteArray>

bool ExcelObject::setControl(const QString &)
{
    return false;
}

QVariant ExcelObject::dynamicCall(const char *, const QVariantList &, bool *ok)
{
    if (ok)
        *ok = false;
    return QVariant();
}

bool ExcelObject::setProperty(const char *, const QVariant &)
{
    return false;
}

std::unique_ptr<IAutomationObject> ExcelObject::querySubObject(const char *, const QVariantList &)
{
    return nullptr;
}

bool ExcelObject::isMember(const char *member, const char *name)
{
    QByteArray memberName(member ? member : "");
    const int parameters = memberName.indexOf('(');
    if (parameters >= 0)
        memberName.truncate(parameters);
    return memberName.trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

bool ExcelObject::isPropertyWrite(const char *member, const char *property, const QVariantList &args)
{
    return args.size() == 1
        && (isMember(member, property) || isMember(member, QByteArray("Set").append(property).constData()));
}

QVariant ExcelObject::carriedOut(bool *ok, const QVariant &result)
{
    if (ok)
        *ok = true;
    return result;
}

int ExcelObject::indexArgument(const QVariantList &args, int at)
{
    bool ok = false;
    const int index = args.value(at).toInt(&ok);
    return ok && index >= 1 ? index : 0;
}
