#include "ortak.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/formatfloat.h"

void SayiAlanlariniBicimle(data::ClientDataSet &ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i) {
        data::Field &f = ds.Fields(i);
        if (f.DataType() == data::FieldType::Double)
            f.SetDisplayFormat(QStringLiteral("#,###,##0.00"));
    }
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
