// JSON blocks and the object unmarshalling of every transfer record, and the picture text of an
// announcement record.
#include "platform/datasnap/error.h"
#include "platform/datasnap/json.h"
#include "remote/records/records.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

using namespace dsnap;

namespace {
// Unmarshals the JSON as record R and marshals it back. Record and JSON errors are expected
// outcomes and are swallowed here.
template <class R>
void tryRecord(const Json &j)
{
    try {
        R r = records::unmarshal<R>(j);
        records::marshal(r);
        // Only the announcement record also hex-decodes its Resim text, and a conversion error
        // from that is caught.
        if constexpr (std::is_same_v<R, TAcilisEkran>) {
            try {
                HexCoz(r.Resim);
            } catch (const EConvertError &) {
            }
        }
    } catch (const records::RecordError &) {
    } catch (const Json::exception &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Json j;
    try {
        // Input that is not JSON ends the run; parsed JSON is also written back out.
        j = parseJson(std::string_view(reinterpret_cast<const char *>(data), size));
        writeJson(j);
    } catch (const ProtocolError &) {
        return 0;
    }
    // The same JSON is tried as each of six record types. Each call catches its own errors, so all
    // six always run.
    tryRecord<TSonucBilgisi>(j);
    tryRecord<TSiparisDipAyrinti>(j);
    tryRecord<TTusSonuclari>(j);
    tryRecord<TMobilCariBilgisi>(j);
    tryRecord<TAcilisEkran>(j);
    tryRecord<TAcilisEkranlariki>(j);
    return 0;
}
