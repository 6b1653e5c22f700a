/*
 * Opens the connection as the Acilis value says and reports success; only Dogrudan lets an opening
 * error escape.
 */
#include "remote/uzakcagri.h"

bool uzak_detay::ac(TSQLConnection &baglanti, Acilis acilis)
{
    switch (acilis) {
    case Acilis::Bildir: return BaglantiKur(baglanti, 1);
    case Acilis::Sessiz: return BaglantiKur(baglanti, 0);
    case Acilis::Dogrudan: baglanti.Open(); return true;
    case Acilis::DogrudanBildir:
        try {
            baglanti.Open();
            return true;
        } catch (const std::exception &) {
            baglanti.Close();
            BaglantiKurulamiyorGoster();
            return false;
        }
    }
    return false;
}
