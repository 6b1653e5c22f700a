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

// log receives one line per failed call. The methods object must outlive the registry's use.
void yontemleriKaydet(net::MethodRegistry &registry, TServerMethods1 &methods,
                      std::function<void(const std::string &)> log = {});

} // namespace server
