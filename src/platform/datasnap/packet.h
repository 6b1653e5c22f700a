#pragma once
// Dataset packets: the binary form (read and write) and the XML form (read and write), as a
// client dataset's Data, a .cds/.xml file or the OleVariant of a server method.

#include "platform/datasnap/limits.h"
#include "platform/datasnap/table.h"
#include "platform/datasnap/text.h"

#include <string>
#include <string_view>

namespace dsnap {

struct PacketOptions {
    CodePage codePage = CodePage::Windows1254; // 8-bit strings and non-UTF-8 names
    Limits limits;
};

enum class PacketForm { Binary, Xml };

// Binary when the packet starts with the magic number, XML when it starts with '<' (after
// an optional UTF-8 BOM and blanks); throws ProtocolError otherwise.
PacketForm detectPacket(std::string_view bytes);

// Decodes either form into the sink: the columns once, then the rows of the current view.
// With a change log the rows come in the view's order: a changed row's latest version where
// its first version stood, inserted rows at their own record number, deleted ones left out;
// a value flagged "not changed" is the one of the version it replaces (NULL for a row
// without one). Nested-table columns are left out (their rows are skipped). Throws
// ProtocolError on malformed input.
void decodePacket(std::string_view bytes, RowSink &sink, const PacketOptions &options = {});
void decodeBinaryPacket(std::string_view bytes, RowSink &sink, const PacketOptions &options = {});
void decodeXmlPacket(std::string_view bytes, RowSink &sink, const PacketOptions &options = {});
Table readPacket(std::string_view bytes, const PacketOptions &options = {});

// Writes the table as a provider writes it: version 1, flags 3, WIDTH on strings (at least
// the longest value), SUBTYPE for money, auto-increment and blob kinds. Throws ProtocolError
// when a cell does not fit its column.
std::string writePacket(const Table &table, const PacketOptions &options = {});
// The XML form (one line, ASCII, decimal character references for other characters).
std::string writeXmlPacket(const Table &table, const PacketOptions &options = {});

} // namespace dsnap
