#include "remote/uzakcagri.h"

bool uzak_detay::ac(TSQLConnection &baglanti, Acilis acilis)
{
    switch (acilis) {
    case Acilis::Bildir: return BaglantiKur(baglanti, 1);
    case Acilis::Sessiz: return BaglantiKur(baglanti, 0);
    case Acilis::Dogrudan: baglanti.Open(); return true;
    }
    return false;
}
