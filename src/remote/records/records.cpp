/*
 * Specialises marshal and unmarshal for TAcilisEkranlariki, whose item list has no field table.
 * The list is written under FEkranlar as an array of full item objects.
 */
#include "records.h"

namespace records {

template <>
Json marshal<TAcilisEkranlariki>(const TAcilisEkranlariki &r)
{
    // One counter serves the wrapper and every item: the wrapper takes id 1, so two items get ids
    // 2 and 3.
    IdCounter ids;
    Json j = Json::object();
    j["type"] = TAcilisEkranlariki::typeName();
    j["id"] = ids.take();
    Json items = Json::array();
    for (const TAcilisEkran &e : r.Ekranlar())
        items.push_back(recordToJson(e, ids));
    Json fields = Json::object();
    fields["FEkranlar"] = std::move(items);
    j["fields"] = std::move(fields);
    return j;
}

template <>
TAcilisEkranlariki unmarshal<TAcilisEkranlariki>(const Json &j)
{
    TAcilisEkranlariki r;
    const Json &fields = envelopeFields(j, TAcilisEkranlariki::typeName());
    auto it = fields.find("FEkranlar");
    // A missing or null FEkranlar gives an empty list.
    if (it == fields.end() || it->is_null())
        return r;
    if (!it->is_array())
        throw RecordError("expected an array in field FEkranlar");
    QList<TAcilisEkran> items;
    items.reserve(static_cast<qsizetype>(it->size()));
    for (const Json &item : *it)
        items.append(recordFromJson<TAcilisEkran>(item));
    r.setEkranlar(std::move(items));
    return r;
}

} // namespace records
