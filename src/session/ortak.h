#pragma once
// Shared helpers of the program: messages, the error display, dataset checks and money rounding.

#include "platform/services/mesaj.h"

#include <QString>

#include <exception>
#include <functional>

class TDBXReader;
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

// Installs the program's message boxes for what the remote layer reports (the connection
// message of BaglantiKur). The program calls it once at start; tests that look at the message do too.
void UzakBildirimleriniKur();
// The window's general error display: the error's text in the application's error box.
void HataGoster(const std::exception &e);
// Runs a window's handler; an error it raises is shown by HataGoster (a handler must never
// let an error leave it into the event loop).
void HataGostererek(const std::function<void()> &isi);

// Gives every plain floating-point field (not currency, not BCD) the format "#,###,##0.00".
void SayiAlanlariniBicimle(data::ClientDataSet &ds);
// Copies the reader's rows into the dataset with its controls suspended, then gives its
// floating-point fields the money format. No reader (the server sent none) is an error.
void SatirlariDoldur(TDBXReader *okuyucu, data::ClientDataSet &ds);
// True when the dataset is open and holds a record.
bool VeriVarmi(const data::ClientDataSet &ds);
// True when a record has SEC = 1; leaves the cursor on the first such record, or at the end.
bool SeciliVarmi(data::ClientDataSet &ds);
// Rounds to two decimals through the display text, halves away from zero (1.005 → 1.01).
double IkiHaneYuvarla(double value);
