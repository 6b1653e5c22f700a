#pragma once
// kolvex-cli: a diagnostic command for support staff.
//
//   kolvex-cli [--host H] [--port P] ping
//   kolvex-cli [--host H] [--port P] [--computer-id ID] [--out FILE] call METHOD [ARG ...]
//   kolvex-cli packet FILE
//
// Results are JSON on standard output; errors go to standard error with exit status 1.

#include "platform/datasnap/table.h"
#include "platform/datasnap/value.h"

#include <QStringList>

#include <iosfwd>

namespace cli {

// Runs the command (arguments without the program name); returns the exit status.
int run(const QStringList &arguments, std::ostream &out, std::ostream &err);

// JSON forms of results.
dsnap::Json tableJson(const dsnap::Table &table);
dsnap::Json cellJson(const dsnap::Cell &cell, dsnap::ColumnType type);
// A marshalled object with its properties: {"type":..,"fields":{"FX":..}} -> {"X":..}.
dsnap::Json recordJson(const dsnap::Json &marshalled);

} // namespace cli
