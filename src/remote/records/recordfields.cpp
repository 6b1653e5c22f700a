/*
 * Converts single record fields between C++ values and JSON, and checks the envelope of a
 * marshalled object. The header's templates call these overloads for each table entry through
 * std::visit, so one overload per member type serves every record.
 */
#include "recordfields.h"

#include <cmath>

namespace records {

Json fieldToJson(const QString &v) { return v.toStdString(); }
Json fieldToJson(int v) { return v; }
Json fieldToJson(double v) { return v; }
Json fieldToJson(bool v) { return v; }

static std::string where(const char *name) { return std::string(" in field ") + name; }

void fieldFromJson(const Json &j, QString &out, const char *name)
{
    // A JSON null resets the field to its empty value (empty string here, 0 or false below)
    // instead of throwing.
    if (j.is_null()) {
        out.clear();
        return;
    }
    if (!j.is_string())
        throw RecordError("expected a string" + where(name));
    out = QString::fromStdString(j.get_ref<const std::string &>());
}

void fieldFromJson(const Json &j, int &out, const char *name)
{
    if (j.is_null()) {
        out = 0;
        return;
    }
    // Values outside the 32-bit range are refused, not truncated: 2147483648 throws, while
    // 2147483647 and -5 are stored.
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX)
            throw RecordError("integer out of range" + where(name));
        out = static_cast<int>(v);
        return;
    }
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > INT32_MAX)
            throw RecordError("integer out of range" + where(name));
        out = static_cast<int>(v);
        return;
    }
    throw RecordError("expected an integer" + where(name));
}

void fieldFromJson(const Json &j, double &out, const char *name)
{
    if (j.is_null()) {
        out = 0;
        return;
    }
    // Any JSON number, integral or floating, is accepted and converted to double.
    if (!j.is_number())
        throw RecordError("expected a number" + where(name));
    out = j.get<double>();
}

void fieldFromJson(const Json &j, bool &out, const char *name)
{
    if (j.is_null()) {
        out = false;
        return;
    }
    // Only JSON true or false counts; the numbers 0 and 1 are refused.
    if (!j.is_boolean())
        throw RecordError("expected true or false" + where(name));
    out = j.get<bool>();
}

// Each failed check throws RecordError naming the expected type. "id" must be present and
// integral, but its value is not used here.
const Json &envelopeFields(const Json &j, const std::string &expectedType)
{
    if (!j.is_object())
        throw RecordError("expected a marshalled object of type " + expectedType);
    auto type = j.find("type");
    if (type == j.end() || !type->is_string())
        throw RecordError("marshalled object without \"type\"");
    if (type->get_ref<const std::string &>() != expectedType)
        throw RecordError("expected an object of type " + expectedType + ", got " + type->get<std::string>());
    auto id = j.find("id");
    if (id == j.end() || !id->is_number_integer())
        throw RecordError("marshalled object of type " + expectedType + " without \"id\"");
    auto fields = j.find("fields");
    if (fields == j.end() || !fields->is_object())
        throw RecordError("marshalled object of type " + expectedType + " without \"fields\"");
    return *fields;
}

} // namespace records
