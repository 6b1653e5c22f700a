#pragma once
// The benchmarks' catalogue: a migrated SQLite store with the 100,000-part demo catalogue
// (no pictures).

#include "core/demodata.h"
#include "core/store.h"

#include <memory>

namespace bench {

inline std::unique_ptr<server::Store> yuzBinParca(const QString &dosya)
{
    auto store = std::make_unique<server::Store>(dosya);
    store->migrate();
    server::DemoSecenekleri s;
    s.parcaSayisi = 100000;
    s.resimler = false;
    server::demoKatalogYukle(*store, s);
    return store;
}

} // namespace bench
