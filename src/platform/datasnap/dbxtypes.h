/*
 * Numeric codes of the DBX protocol, kept as plain 32-bit enums so that wireForm and the codecs
 * can compare them directly with the int32 type and sub-type codes they receive. Type names a
 * field's data type and SubType refines a few of them, such as memo versus binary Blob. Direction
 * gives a parameter's role, and Flags are single bits meant to be combined with bitwise OR.
 */
#pragma once
// DBX data type codes, sub types, parameter directions and value flags.

#include <cstdint>

namespace dsnap {

namespace dbx {
enum Type : std::int32_t {
    Unknown = 0,
    AnsiString = 1,
    Date = 2,
    Blob = 3,
    Boolean = 4,
    Int16 = 5,
    Int32 = 6,
    Double = 7,
    Bcd = 8,
    Bytes = 9,
    Time = 10,
    DateTime = 11,
    UInt16 = 12,
    UInt32 = 13,
    VarBytes = 15,
    Cursor = 17,
    Int64 = 18,
    UInt64 = 19,
    Adt = 20,
    Array = 21,
    Ref = 22,
    Table = 23,
    TimeStamp = 24,
    Currency = 25,
    WideString = 26,
    Single = 27,
    Int8 = 28,
    UInt8 = 29,
    Object = 30,
    CharArray = 31,
    Interval = 32,
    BinaryBlob = 33,
    DbxConnection = 34,
    Variant = 35,
    TimeStampOffset = 36,
    JsonValue = 37,
    Callback = 38,
};

enum SubType : std::int32_t {
    NoSubType = 0,
    Money = 21,
    Memo = 22,
    Binary = 23,
    AutoInc = 29,
    Fixed = 31,
    WideMemo = 32,
    HMemo = 33,
    HBinary = 34,
    NestedTable = 35,
    UserObject = 40,
    JsonStream = 41,
};

enum Direction : std::int32_t { In = 1, Out = 2, InOut = 3, Return = 4 };

enum Flags : std::int32_t {
    Nullable = 0x01,
    ReadOnly = 0x02,
    Searchable = 0x04,
    AutoIncrement = 0x08,
    ReadOnlyType = 0x20,
    Hidden = 0x40,
    Extended = 0x80,
    ValueParameter = 0x100,
    Literal = 0x200,
};
} // namespace dbx

} // namespace dsnap
