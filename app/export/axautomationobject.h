#pragma once

#include "iautomationobject.h"

#include <QPointer>

class QAxObject;

// Forwards every call to an ActiveQt QAxObject, so that the export drives the
// real Excel automation server.
class AxAutomationObject : public IAutomationObject
{
public:
    // A new, unbound object with no parent.
    AxAutomationObject();
    ~AxAutomationObject() override;

    bool setControl(const QString &name) override;
    QVariant dynamicCall(const char *member, const QVariantList &args = {}) override;
    bool setProperty(const char *name, const QVariant &value) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    explicit AxAutomationObject(QAxObject *object);

    // A sub-object is a child of the object it came from, so it may already be
    // gone with its parent when this wrapper is destroyed.
    QPointer<QAxObject> object;
};
