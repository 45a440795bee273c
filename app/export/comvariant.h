#pragma once

#include <QVariant>

#include <oaidl.h>

#include <optional>

// One VARIANT, owned: what it holds (a BSTR, a SAFEARRAY, an interface) is
// freed with it. Converts from and to QVariant for the types that Excel's
// automation takes and gives.
class ComVariant
{
public:
    ComVariant(); // VT_EMPTY
    ~ComVariant();
    ComVariant(ComVariant &&other) noexcept;
    ComVariant &operator=(ComVariant &&other) noexcept;
    ComVariant(const ComVariant &) = delete;
    ComVariant &operator=(const ComVariant &) = delete;

    // Strings become BSTRs, booleans VT_BOOL, integers VT_I4 (VT_R8 outside
    // its range, as Excel keeps numbers as doubles anyway), doubles VT_R8,
    // date-times VT_DATE (their own date and time of day; VT_DATE has no time
    // zone), an invalid value VT_EMPTY. A list of lists becomes a 2-D SAFEARRAY
    // of VARIANT, rows by columns, shorter rows padded with VT_EMPTY; any other
    // list a 1-D one. None for anything else, or when memory runs out.
    static std::optional<ComVariant> fromQVariant(const QVariant &value);

    // The value back: VT_I1 to VT_I4 as int, the other numbers as double,
    // VT_BOOL, VT_BSTR, VT_DATE (as local QDateTime), and 1-D and 2-D arrays
    // of VARIANT as lists (2-D as a list of row lists), through references.
    // Invalid for VT_EMPTY, VT_NULL and anything else.
    QVariant toQVariant() const;

    VARIANT *get() { return &value; }
    const VARIANT *get() const { return &value; }

private:
    // Hands what this holds over to target, an uninitialised VARIANT.
    void moveTo(VARIANT *target);

    VARIANT value;
};
