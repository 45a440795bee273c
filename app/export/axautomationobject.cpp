#include "axautomationobject.h"

#include <QAxObject>

AxAutomationObject::AxAutomationObject()
    : object(new QAxObject)
{
}

AxAutomationObject::AxAutomationObject(QAxObject *object)
    : object(object)
{
}

AxAutomationObject::~AxAutomationObject()
{
    delete object.data();
}

bool AxAutomationObject::setControl(const QString &name)
{
    return object && object->setControl(name);
}

QVariant AxAutomationObject::dynamicCall(const char *member, const QVariantList &args)
{
    QVariantList vars = args;
    return object ? object->dynamicCall(member, vars) : QVariant();
}

bool AxAutomationObject::setProperty(const char *name, const QVariant &value)
{
    return object && object->setProperty(name, value);
}

std::unique_ptr<IAutomationObject> AxAutomationObject::querySubObject(const char *member, const QVariantList &args)
{
    QVariantList vars = args;
    QAxObject *sub = object ? object->querySubObject(member, vars) : nullptr;
    return sub ? std::unique_ptr<IAutomationObject>(new AxAutomationObject(sub)) : nullptr;
}
