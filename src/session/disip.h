#pragma once
// The outside address look-up: GET of the configured "ip.php" page, whose body is the address
// under which this machine is seen from the internet. Runs on a worker thread.

#include <QByteArray>
#include <QString>

#include <atomic>

// The address in the page's body: the text (UTF-8) trimmed of blanks and line ends.
inline QString DisIpMetni(const QByteArray &govde) { return QString::fromUtf8(govde).trimmed(); }

// Repeats the request every 1000 ms until one succeeds (connect time-out 15000 ms, read
// time-out 1500 ms) and returns the body trimmed of blanks and line ends. Returns empty text
// when `vazgec` becomes true, which is the only way out of the retries.
QString DisIpAl(const std::atomic<bool> *vazgec = nullptr);
