/*
 * Ed25519 key pairs are created, public keys are parsed from PEM or base64, and bytes are signed
 * and verified through OpenSSL's EVP interface. Each OpenSSL handle is owned by a unique_ptr with
 * a matching free call, so early returns and throws release it. Failures either throw Hata with
 * the library's queued error text appended, or come back as an empty array or false. Every path
 * that can leave errors queued drains the per-thread queue before returning.
 */
#include "imza.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <string>

namespace imza {

namespace {

struct PkeySil {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct MdCtxSil {
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};
struct BioSil {
    void operator()(BIO *p) const { BIO_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeySil>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxSil>;
using Bio = std::unique_ptr<BIO, BioSil>;

// The library's error queue is per thread: every path empties it so that a later call does not
// read an old failure.
std::string kutuphaneHatasi()
{
    std::string metin;
    // ERR_get_error returns 0 once the queue is empty; each error's text is cut to the 256-byte
    // buffer and joined with "; ".
    while (const unsigned long e = ERR_get_error()) {
        char tampon[256];
        ERR_error_string_n(e, tampon, sizeof tampon);
        if (!metin.empty())
            metin += "; ";
        metin += tampon;
    }
    return metin;
}

[[noreturn]] void hataVer(const std::string &ne)
{
    const std::string ayrinti = kutuphaneHatasi();
    // With no queued detail the message is just `ne`; otherwise it reads e.g. "cannot sign:
    // <library text>".
    throw Hata(ayrinti.empty() ? ne : ne + ": " + ayrinti);
}

Bio okumaBio(QByteArrayView bytes)
{
    // BIO_new_mem_buf takes an int length, so larger inputs yield a null Bio and callers treat it
    // like unreadable input. The BIO reads the caller's bytes in place, so they must outlive it.
    if (bytes.size() > INT_MAX)
        return {};
    return Bio(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
}

QByteArray bioMetni(BIO *bio)
{
    char *veri = nullptr;
    // BIO_get_mem_data returns the length and points `veri` into the BIO's own buffer; the
    // QByteArray copies it before the BIO is freed.
    const long boy = BIO_get_mem_data(bio, &veri);
    return QByteArray(veri, qsizetype(boy));
}

QByteArray hamAcik(EVP_PKEY *p)
{
    unsigned char ham[kAcikAnahtarBoyu];
    size_t boy = sizeof ham;
    // Any key other than Ed25519, or a raw form whose length is not 32, gives an empty array; the
    // queue is drained so no stale error surfaces later.
    if (EVP_PKEY_get_id(p) != EVP_PKEY_ED25519 || EVP_PKEY_get_raw_public_key(p, ham, &boy) != 1
        || boy != sizeof ham) {
        kutuphaneHatasi();
        return {};
    }
    return QByteArray(reinterpret_cast<const char *>(ham), kAcikAnahtarBoyu);
}

Pkey ozelOku(const QByteArray &ozelPem)
{
    Bio bio = okumaBio(ozelPem);
    Pkey p(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!p)
        hataVer("not a readable private key");
    if (EVP_PKEY_get_id(p.get()) != EVP_PKEY_ED25519)
        throw Hata("the private key is not an Ed25519 key");
    return p;
}

} // namespace

AnahtarCifti yeniAnahtarCifti()
{
    Pkey p(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!p)
        hataVer("cannot make an Ed25519 key");
    AnahtarCifti a;
    Bio ozel(BIO_new(BIO_s_mem()));
    Bio acik(BIO_new(BIO_s_mem()));
    // No cipher or password is given, so the private key PEM is written unencrypted.
    if (!ozel || !acik || PEM_write_bio_PrivateKey(ozel.get(), p.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_PUBKEY(acik.get(), p.get()) != 1)
        hataVer("cannot write the Ed25519 key");
    a.ozelPem = bioMetni(ozel.get());
    a.acikPem = bioMetni(acik.get());
    a.acikHam = hamAcik(p.get());
    if (a.acikHam.isEmpty())
        hataVer("cannot read the new public key");
    return a;
}

QByteArray acikAnahtarCoz(QByteArrayView metin)
{
    const QByteArray t = metin.toByteArray().trimmed();
    if (t.isEmpty())
        return {};
    // PEM input is recognised only by this prefix; everything else must be strict base64, with any
    // invalid character rejecting the whole text.
    if (t.startsWith("-----BEGIN")) {
        Bio bio = okumaBio(t);
        Pkey p(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
        if (!p) {
            kutuphaneHatasi();
            return {};
        }
        return hamAcik(p.get());
    }
    const auto cozum = QByteArray::fromBase64Encoding(t, QByteArray::AbortOnBase64DecodingErrors);
    if (!cozum)
        return {};
    const QByteArray der = *cozum;
    // Exactly 32 decoded bytes are taken as the raw key without any check; any other length is
    // parsed as DER SubjectPublicKeyInfo (44 bytes for Ed25519).
    if (der.size() == kAcikAnahtarBoyu)
        return der;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    Pkey anahtar(der.size() < 1024 ? d2i_PUBKEY(nullptr, &p, long(der.size())) : nullptr);
    // d2i_PUBKEY advances `p` past what it parsed; trailing bytes after the key make the input
    // invalid, as does DER of 1024 bytes or more, which is never parsed.
    if (!anahtar || p != reinterpret_cast<const unsigned char *>(der.constData()) + der.size()) {
        kutuphaneHatasi();
        return {};
    }
    return hamAcik(anahtar.get());
}

QByteArray acikAnahtarMetni(const QByteArray &acikHam) { return acikHam.toBase64(); }

QByteArray acikAnahtarVer(const QByteArray &ozelPem)
{
    const Pkey p = ozelOku(ozelPem);
    QByteArray ham = hamAcik(p.get());
    if (ham.isEmpty())
        hataVer("cannot read the public half of the key");
    return ham;
}

QByteArray imzala(const QByteArray &ozelPem, const unsigned char *veri, std::size_t boy)
{
    const Pkey p = ozelOku(ozelPem);
    MdCtx ctx(EVP_MD_CTX_new());
    unsigned char imza[kImzaBoyu];
    size_t imzaBoyu = sizeof imza;
    static const unsigned char bos = 0;
    // The null digest arguments select Ed25519's one-shot mode, which signs the message itself. A
    // null `veri` is replaced by a static byte so OpenSSL always gets a valid pointer; with boy 0
    // nothing is read from it.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, p.get()) != 1
        || EVP_DigestSign(ctx.get(), imza, &imzaBoyu, veri ? veri : &bos, boy) != 1 || imzaBoyu != sizeof imza)
        hataVer("cannot sign");
    return QByteArray(reinterpret_cast<const char *>(imza), kImzaBoyu);
}

bool dogrula(const QByteArray &acikHam, const unsigned char *veri, std::size_t boy, const QByteArray &imzaBaytlari)
{
    // Wrong lengths are rejected before any library call, so a malformed key or signature is
    // simply false and throws nothing.
    if (acikHam.size() != kAcikAnahtarBoyu || imzaBaytlari.size() != kImzaBoyu)
        return false;
    Pkey p(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                       reinterpret_cast<const unsigned char *>(acikHam.constData()), kAcikAnahtarBoyu));
    MdCtx ctx(EVP_MD_CTX_new());
    static const unsigned char bos = 0;
    const bool tamam = p && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, p.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(imzaBaytlari.constData()), kImzaBoyu,
                            veri ? veri : &bos, boy)
            == 1;
    // A failed verification queues errors; the queue is drained whatever the result.
    kutuphaneHatasi();
    return tamam;
}

} // namespace imza
