#pragma once
// The JSON object form of the transfer records, as they cross the wire:
// {"type":"group.Class","id":n,"fields":{"Fxxx":...}} with the fields in declaration order.

#include "baglantiu.h"
#include "mobilstokunit.h"

namespace records {

// Marshals one record as the top-level object of a message (ids start at 1).
template <class R>
Json marshal(const R &r)
{
    IdCounter ids;
    return recordToJson(r, ids);
}

// Builds a record from its JSON form; throws RecordError when the shape or a field type is wrong.
template <class R>
R unmarshal(const Json &j)
{
    return recordFromJson<R>(j);
}

template <>
Json marshal<TAcilisEkranlariki>(const TAcilisEkranlariki &r);
template <>
TAcilisEkranlariki unmarshal<TAcilisEkranlariki>(const Json &j);

} // namespace records
