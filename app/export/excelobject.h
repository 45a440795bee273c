#pragma once

#include "iautomationobject.h"

// Common ground of our Excel stand-in's objects: every member an object does
// not know fails, as an automation server's unknown member does.
class ExcelObject : public IAutomationObject
{
public:
    bool setControl(const QString &name) override;
    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    bool setProperty(const char *name, const QVariant &value) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

protected:
    // Whether member names name: "SaveAs(const QString &,int)" names "saveas".
    static bool isMember(const char *member, const char *name);
    // Whether a call writes property: "SetValue(x)" or "Value(x)", one argument.
    static bool isPropertyWrite(const char *member, const char *property, const QVariantList &args);
    // The 1-based index in an "Item(int)" call, or 0.
    static int indexArgument(const QVariantList &args, int at = 0);
    // The result of a call that the object carried out.
    static QVariant carriedOut(bool *ok, const QVariant &result = QVariant());
};
