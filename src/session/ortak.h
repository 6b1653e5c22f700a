#pragma once
// Shared helpers of the program: messages, dataset checks and money rounding.

#include "platform/services/mesaj.h"

#include <QString>

namespace data {
class ClientDataSet;
}

using services::MesajGoster;
using services::ShowMessage;
using services::TMsgDlgBtn;
using services::TMsgDlgButtons;
using services::TMsgDlgType;
using services::mtConfirmation;
using services::mtError;
using services::mtInformation;
using services::mtWarning;
using services::mbCancel;
using services::mbNo;
using services::mbOK;
using services::mbYes;
using services::mrCancel;
using services::mrNo;
using services::mrOk;
using services::mrYes;

// Gives every plain floating-point field (not currency, not BCD) the format "#,###,##0.00".
void SayiAlanlariniBicimle(data::ClientDataSet &ds);
// True when the dataset is open and holds a record.
bool VeriVarmi(const data::ClientDataSet &ds);
// True when a record has SEC = 1; leaves the cursor on the first such record, or at the end.
bool SeciliVarmi(data::ClientDataSet &ds);
// Rounds to two decimals through the display text, halves away from zero (1.005 → 1.01).
double IkiHaneYuvarla(double value);
