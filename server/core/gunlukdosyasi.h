#pragma once
// Where the server's log lines go: standard output, or a file that can be opened again after
// it was moved away (log rotation). Lines of any thread, each written whole with one write.

#include <QString>

#include <mutex>
#include <string>
#include <string_view>

namespace server {

class GunlukDosyasi {
public:
    // An empty path writes to standard output.
    explicit GunlukDosyasi(QString yol = {});
    ~GunlukDosyasi();
    GunlukDosyasi(const GunlukDosyasi &) = delete;
    GunlukDosyasi &operator=(const GunlukDosyasi &) = delete;

    const QString &yol() const { return m_yol; }
    // Opens the file (appending; created with mode 0640). False and the reason when it cannot.
    bool ac(QString *hata = nullptr);
    // Opens the path again and writes there from now on; the old file is kept when the new one
    // cannot be opened (false and the reason).
    bool yenidenAc(QString *hata = nullptr);

    // One line; the line feed is added.
    void yaz(std::string_view satir);
    void yaz(const QString &satir);

private:
    QString m_yol;
    std::mutex m_kilit;
    int m_fd = 1;
};

// A value for a key=value line: as it is when it is plain, else in double quotes with \" \\ \n
// \r \t and \xHH for the other control characters.
std::string kvDeger(std::string_view s);

} // namespace server
