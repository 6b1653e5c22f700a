#pragma once
// Ed25519 signatures of the setup download: the server's admin command signs, the client
// verifies. Keys: the private key as a PKCS#8 PEM file; the public key as a PEM file or, in the
// installation settings, as one base64 line (the raw 32 bytes, or the body of the PEM file).
// A signature is the raw 64 bytes, detached from the signed file.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <stdexcept>

namespace imza {

inline constexpr qsizetype kAcikAnahtarBoyu = 32;
inline constexpr qsizetype kImzaBoyu = 64;

class Hata : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AnahtarCifti {
    QByteArray ozelPem; // PKCS#8 private key
    QByteArray acikPem; // SubjectPublicKeyInfo public key
    QByteArray acikHam; // the 32 raw bytes of the public key
};

// A new key pair; throws Hata when the library cannot make one.
AnahtarCifti yeniAnahtarCifti();

// The raw public key from a PEM text or one base64 line (raw 32 bytes or the PEM body);
// empty when the text is no Ed25519 public key.
QByteArray acikAnahtarCoz(QByteArrayView metin);
// The one-line form for the installation settings: base64 of the raw 32 bytes.
QByteArray acikAnahtarMetni(const QByteArray &acikHam);

// Signs bytes with a PEM private key; throws Hata for a key that is not Ed25519 or unreadable.
QByteArray imzala(const QByteArray &ozelPem, const unsigned char *veri, std::size_t boy);
// The raw public key of a PEM private key; throws Hata like imzala.
QByteArray acikAnahtarVer(const QByteArray &ozelPem);

// True only when imzaBaytlari is a valid signature of the bytes under the raw public key.
bool dogrula(const QByteArray &acikHam, const unsigned char *veri, std::size_t boy, const QByteArray &imzaBaytlari);
inline bool dogrula(const QByteArray &acikHam, const QByteArray &veri, const QByteArray &imzaBaytlari)
{
    return dogrula(acikHam, reinterpret_cast<const unsigned char *>(veri.constData()), std::size_t(veri.size()),
                   imzaBaytlari);
}

} // namespace imza
