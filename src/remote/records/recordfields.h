#pragma once
// Field tables of the transfer records: each record class lists its wire fields once
// (name with the F prefix, member), and the JSON object form is built from that list.

#include <QString>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace records {

using Json = nlohmann::ordered_json;

// Raised when a JSON value does not have the record shape (wrong JSON type, missing keys).
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class R>
struct FieldDef {
    const char *wireName;
    std::variant<QString R::*, int R::*, double R::*, bool R::*> member;
};

// Counts object ids within one marshalled message; the first object gets 1.
struct IdCounter {
    int next = 1;
    int take() { return next++; }
};

Json fieldToJson(const QString &v);
Json fieldToJson(int v);
Json fieldToJson(double v);
Json fieldToJson(bool v);
void fieldFromJson(const Json &j, QString &out, const char *name);
void fieldFromJson(const Json &j, int &out, const char *name);
void fieldFromJson(const Json &j, double &out, const char *name);
void fieldFromJson(const Json &j, bool &out, const char *name);

// Checks the envelope {"type":..., "id":..., "fields":{...}} and returns the fields object.
const Json &envelopeFields(const Json &j, const std::string &expectedType);

template <class R>
Json fieldsToJson(const R &r)
{
    Json fields = Json::object();
    for (const FieldDef<R> &f : R::fieldDefs())
        std::visit([&](auto m) { fields[f.wireName] = fieldToJson(r.*m); }, f.member);
    return fields;
}

template <class R>
Json recordToJson(const R &r, IdCounter &ids)
{
    Json j = Json::object();
    j["type"] = R::typeName();
    j["id"] = ids.take();
    j["fields"] = fieldsToJson(r);
    return j;
}

// Unknown fields are ignored and missing ones keep the constructor's defaults.
template <class R>
void fieldsFromJson(const Json &fields, R &r)
{
    for (const FieldDef<R> &f : R::fieldDefs()) {
        auto it = fields.find(f.wireName);
        if (it == fields.end())
            continue;
        std::visit([&](auto m) { fieldFromJson(*it, r.*m, f.wireName); }, f.member);
    }
}

template <class R>
R recordFromJson(const Json &j)
{
    R r;
    fieldsFromJson(envelopeFields(j, R::typeName()), r);
    return r;
}

} // namespace records
