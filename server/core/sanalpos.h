#pragma once
// The card payment page of the web side, in test mode: the form for an account, its checks,
// and the collection through the virtual POS it records for the account's statement.

#include "store.h"
#include "webortak.h"

#include <QDate>
#include <QString>

#include <optional>

namespace server::sanalpos {

// The digits of a card number typed with blanks or dashes; empty when anything else is in it.
QString kartRakamlari(const QString &girilen);
// The check digit rule of card numbers (Luhn).
bool luhn(const QString &rakamlar);
// A card number as it is stored and shown: the first 6 and the last 4 digits (only the last 4
// of a number shorter than 16), the others as '*', in groups of four.
QString maskeli(const QString &rakamlar);
// An amount typed as "1.500,00", "1500,5", "1500.50" or "1500", in kuruş; nothing when it is
// not such a number or has more than two decimals.
std::optional<qint64> kurusOku(const QString &yazi);

// tarvokart.html: GET shows the account and the form with a new single-use token, POST checks
// the form and records the payment once.
class OdemeSayfasi {
public:
    OdemeSayfasi(Store &store, web::Gunluk gunluk);
    web::Cevap cevap(const web::Istek &req);

    // How long a form may be posted after it was shown.
    static constexpr int kFormOmruDakika = 30;

private:
    struct Form;
    web::Cevap goster(const web::Istek &req);
    web::Cevap ode(const web::Istek &req);
    web::Cevap formSayfasi(const Form &f, const QString &belirtec, const QStringList &hatalar, bool onaySor);
    web::Cevap sonucSayfasi(int sirano, bool tekrar);
    QString belirtecVer(int carino);

    Store &m_store;
    web::Gunluk m_gunluk;
};

} // namespace server::sanalpos
