/*
 * Shared session helpers: error reporting through MesajGoster and ShowException, filling a
 * ClientDataSet from a server reader with a two-decimal display format on its double fields, and
 * checks for data and for a selected row.
 */
#include "ortak.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/formatfloat.h"
#include "remote/baglanti.h"
#include "remote/sonuclar.h"

void UzakBildirimleriniKur()
{
    // Installs the remote layer's message hook, so connection messages appear as error boxes with
    // an OK button.
    BaglantiMesajiAyarla([](const QString &metin) { MesajGoster(metin, mtError, {mbOK}, mbOK); });
}

void HataGoster(const std::exception &e)
{
    services::ShowException(QString::fromUtf8(e.what()));
}

void HataGostererek(const std::function<void()> &isi)
{
    // Only std::exception is caught and shown; any other exception passes on to the caller.
    try {
        isi();
    } catch (const std::exception &e) {
        HataGoster(e);
    }
}

void SayiAlanlariniBicimle(data::ClientDataSet &ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        data::Field &f = ds.Fields(i);
        if (f.DataType() == data::FieldType::Double)
            f.SetDisplayFormat(QStringLiteral("#,###,##0.00"));
    }
}

void SatirlariDoldur(TDBXReader *okuyucu, data::ClientDataSet &ds)
{
    if (!okuyucu)
        throw EDBXError(QStringLiteral("The server sent no rows"));
    // The guard stays alive through both the copy and the formatting, until the function returns.
    data::DisabledControls kapali(ds);
    OkuyucuyuKopyala(*okuyucu, ds);
    SayiAlanlariniBicimle(ds);
}

bool VeriVarmi(const data::ClientDataSet &ds)
{
    return ds.Active() && ds.RecordCount() > 0;
}

bool SeciliVarmi(data::ClientDataSet &ds)
{
    if (!VeriVarmi(ds))
        return false;
    const data::Field *sec = ds.FindField(QStringLiteral("SEC"));
    // This moves the cursor: it stops on the first row with SEC = 1, or at Eof when there is none.
    // Without a SEC field it walks every row and returns false.
    ds.First();
    while (!ds.Eof()) {
        if (sec && !sec->IsNull() && sec->AsFloat() == 1.0)
            return true;
        ds.Next();
    }
    return false;
}

double IkiHaneYuvarla(double value)
{
    return data::RoundTwoDecimalsViaText(value);
}
