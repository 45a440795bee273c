#pragma once

#include <QVariant>

#include <memory>

// One object of an automation server (the application, a collection, a
// worksheet, a range ...), driven by member strings with variant arguments in
// the manner of ActiveQt. Members are given as ActiveQt writes them, e.g.
// "SaveAs(const QString &,int,QString,QString,bool,bool)"; servers compare the
// name before the parameter list without regard to case.
class IAutomationObject
{
public:
    virtual ~IAutomationObject() = default;

    // Binds the object to a server class such as "Excel.Application".
    virtual bool setControl(const QString &name) = 0;
    // Calls a method, or writes a property when it is given an argument. An
    // invalid result means the call failed or returns nothing; ok, when given,
    // tells the two apart: false when the server did not carry the call out
    // (an unknown member, an error raised by the server).
    virtual QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) = 0;
    virtual bool setProperty(const char *name, const QVariant &value) = 0;
    // A sub-object that the caller owns; nullptr when the server gives none.
    virtual std::unique_ptr<IAutomationObject> querySubObject(const char *member,
                                                              const QVariantList &args = {}) = 0;
};
