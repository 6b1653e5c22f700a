#pragma once
// Registers every method of TServerMethods1 on a protocol method registry, with its
// parameters in wire order and its result kind.

#include "olcum.h"
#include "resulttable.h"
#include "tservermethods1.h"

#include "platform/datasnap/table.h"
#include "platform/net/servermethods.h"

#include <QDateTime>

#include <functional>
#include <string>

namespace server {

// The wire form of a result table (8-bit columns stay 8-bit).
dsnap::Table wireTable(const ResultTable &t);

struct KayitSecenekleri {
    // One line per failed call.
    std::function<void(const std::string &)> log;
    // Runs before every call with the method's name ("SepetVer2"); what it throws is the
    // call's error (tests raise server errors from a named method with it).
    std::function<void(const std::string &)> kanca;
    // Counts and times every call (kept by the caller, must outlive the registry's use).
    olcum::Olcumler *olcumler = nullptr;
    // One key=value line per call: time, method, caller, user, duration, result size or error
    // class; never a parameter.
    std::function<void(const std::string &)> cagriGunlugu;
};

// The line of one call, as cagriGunlugu gets it. sonuc: "rows=12", "bytes=345", "" (nothing
// returned) or "error=database".
std::string cagriSatiri(const QDateTime &zaman, std::string_view yontem, std::string_view adres, int kullanici,
                        double ms, std::string_view sonuc);

// The methods object must outlive the registry's use.
void yontemleriKaydet(net::MethodRegistry &registry, TServerMethods1 &methods, KayitSecenekleri secenek = {});

} // namespace server
