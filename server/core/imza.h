#pragma once
// Signing the setup download (admin commands):
//   new-signing-key PRIVATE.pem PUBLIC.pem   a new Ed25519 key pair (the private file mode 600)
//   sign-setup FILE --signing-key PRIVATE.pem   writes FILE.sig, the raw 64-byte signature
// The clients check the signature with the public key from their installation settings.

#include <QString>
#include <QStringList>

namespace server::imza {

// Writes a new key pair; refuses to overwrite either file. Returns the lines to print, among
// them the "imzaanahtari=" line for kurulum.ini. Throws std::runtime_error.
QString anahtarCiftiYaz(const QString &ozelYol, const QString &acikYol);

// Signs a file with the private key (which only its owner may read) into file + ".sig".
// Returns the line to print. Throws std::runtime_error.
QString kurulumuImzala(const QString &dosya, const QString &ozelYol);

// The two commands: args are the positional arguments (the command first).
QString komut(const QStringList &args, const QString &imzaAnahtari);

} // namespace server::imza
