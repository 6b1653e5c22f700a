#pragma once
// A PDF the server streams (a card-payment receipt, a customer report) into a file of the
// documents folder: an older file of that name is deleted first, and the new one is written only
// when the stream holds exactly the announced number of bytes.

#include "remote/uzakcagri.h"

#include <QString>

#include <functional>

// The call that returns the stream and sets the announced size.
using PdfCagrisi = std::function<TStream *(TServerMethods1Client &proxy, qint64 &boy)>;

// Opens `baglanti` with one attempt (a failure raises), calls, and writes `dosya` atomically.
// True when the file was written; an error of the call or of writing gives false.
bool SunucuPdfiniKaydet(TSQLConnection &baglanti, const QString &dosya, const PdfCagrisi &cagri);

// Saves as above and opens the file with the user's PDF viewer; otherwise shows `hata`.
void SunucuPdfiniAc(TSQLConnection &baglanti, const QString &dosya, const PdfCagrisi &cagri, const QString &hata);
