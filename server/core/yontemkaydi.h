#pragma once
// Registers every method of TServerMethods1 on a protocol method registry, with its
// parameters in wire order and its result kind.

#include "resulttable.h"
#include "tservermethods1.h"

#include "platform/datasnap/table.h"
#include "platform/net/servermethods.h"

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
};

// The methods object must outlive the registry's use.
void yontemleriKaydet(net::MethodRegistry &registry, TServerMethods1 &methods, KayitSecenekleri secenek = {});

} // namespace server
