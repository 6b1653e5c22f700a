#pragma once
// The in-memory client dataset every grid shows: typed fields in columns, a record cursor,
// append/edit/post, locate, display formats, and change notification for bound views.

#include "fieldtype.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace data {

class ClientDataSet;

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters for strings, bytes for fixed binary values
    bool required = false;
};

// Receives the changes of a dataset; bound views implement it. Called on the thread that
// changes the dataset, so a dataset is bound to a view only while it is used on that thread.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetReset() = 0;              // fields or all rows changed
    virtual void rowInserted(int row) = 0;
    virtual void rowRemoved(int row) = 0;
    virtual void rowChanged(int row) = 0;
    virtual void dataSetDestroyed() = 0;          // the dataset is going away: let go of it
};

// One field of a dataset: reads and writes the current record (or the edit buffer).
class Field {
public:
    const QString &FieldName() const;
    FieldType DataType() const;
    int Size() const;
    int Index() const { return m_index; }
    bool Required() const;

    QString DisplayFormat() const;
    void SetDisplayFormat(const QString &format);
    QString DisplayLabel() const; // the field name unless set
    void SetDisplayLabel(const QString &label);

    bool IsNull() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QString AsString() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QVariant AsVariant() const; // null → invalid QVariant
    QString DisplayText() const;

    void SetAsLargeInt(qint64 v);
    void SetAsInteger(int v) { SetAsLargeInt(v); }
    void SetAsFloat(double v);
    void SetAsBoolean(bool v);
    void SetAsString(const QString &v);
    void SetAsDateTime(const QDateTime &v);
    void SetAsBytes(const QByteArray &v);
    void SetAsVariant(const QVariant &v);
    void Clear();

private:
    friend class ClientDataSet;
    Field(ClientDataSet *ds, int index) : m_ds(ds), m_index(index) {}
    ClientDataSet *m_ds;
    int m_index;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

class ClientDataSet {
public:
    ClientDataSet();
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet &) = delete;
    ClientDataSet &operator=(const ClientDataSet &) = delete;

    // Definitions used by CreateDataSet; filled from loaded data too.
    QList<FieldDef> &FieldDefs() { return m_fieldDefs; }
    const QList<FieldDef> &FieldDefs() const { return m_fieldDefs; }

    // Opens the dataset empty, with one field per definition.
    void CreateDataSet();
    // Closes the dataset: its rows are gone, the definitions stay.
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }

    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    Field &Fields(int index);
    const Field &Fields(int index) const;
    Field *FindField(const QString &name);
    const Field *FindField(const QString &name) const;
    Field &FieldByName(const QString &name); // throws DataSetError when there is no such field
    const Field &FieldByName(const QString &name) const;
    int FieldIndex(const QString &name) const; // -1 when absent; case-insensitive like the old platform

    // Cursor.
    int RecordCount() const;
    int RecNo() const { return m_cursor; } // 0-based row of the current record; -1 when empty
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int row);
    // Moves to the first record whose field equals value (integers and reals compared as
    // numbers, text exactly); true when found, otherwise the cursor stays.
    bool Locate(const QString &fieldName, const QVariant &value);
    int FindRow(const QString &fieldName, const QVariant &value) const;

    // Editing.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Removes every record, keeps the fields.
    void EmptyDataSet();

    // Controls: while disabled (nestable) bound views get one reset at the end instead of
    // per-row notifications.
    void DisableControls();
    void EnableControls();

    // Row-addressed access for views; does not move the cursor.
    bool isNull(int row, int col) const;
    QVariant value(int row, int col) const;
    QString displayText(int row, int col) const;
    double realValue(int row, int col) const; // numbers as double, others 0
    QString textValue(int row, int col) const;
    QByteArray bytesValue(int row, int col) const;

    // Bytes held for the rows: the columns' storage as allocated and the loaded bytes their
    // text is kept in (each counted once).
    size_t storageBytes() const;

    // Replaces fields and rows as a whole, e.g. from a dataset packet.
    class Loader;
    // The copy of a row reader: fields must match the existing definitions by position
    // ("Additional columns must be added after the prescribed columns." otherwise),
    // new definitions are added after them, and the rows replace the old ones.
    enum class LoadMode { ReplaceFields, KeepPrescribedFields };
    std::unique_ptr<Loader> beginLoad(LoadMode mode);

    void addObserver(DataSetObserver *o);
    void removeObserver(DataSetObserver *o);

    struct Column;

private:
    friend class Field;
    friend class Loader;

    void requireActive() const;
    void requireBrowse(const char *what) const;
    void notifyReset();
    void notifyRowInserted(int row);
    void notifyRowRemoved(int row);
    void notifyRowChanged(int row);
    void setCursor(int row);
    bool editing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    QVariant currentValue(int col) const;
    void setBufferValue(int col, const QVariant &v);
    void buildColumns();

    QList<FieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_rowCount = 0;
    DataSetState m_state = DataSetState::Inactive;
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::vector<QVariant> m_buffer; // edit buffer of the current record
    std::vector<bool> m_bufferSet;
    int m_disableCount = 0;
    bool m_pendingReset = false;
    std::vector<DataSetObserver *> m_observers;
};

// Fills a dataset row by row without per-cell notifications. The calls mirror the protocol
// library's row sink; strings arrive as UTF-16, dates as milliseconds (see fieldtype.h).
class ClientDataSet::Loader {
public:
    ~Loader();
    void setFields(const QList<FieldDef> &fields);
    void reserve(size_t rows);
    void beginRow();
    void null(int col);
    void integer(int col, qint64 v);
    void real(int col, double v);
    void boolean(int col, bool v);
    void text(int col, const char16_t *data, size_t len);
    void bytes(int col, const char *data, size_t len);
    void dateTime(int col, qint64 msecs);
    void endRow();

    // A whole row at once: one value per loaded column, in column order.
    struct Value {
        enum class Kind : quint8 { Null, Integer, Real, Boolean, DateTime, Text, Bytes, SourceUtf16LE, SourceEightBit };
        Kind kind = Kind::Null;
        size_t size = 0; // Text: UTF-16 units; Bytes and source text: bytes
        union {
            qint64 integer = 0; // Integer, Boolean (0 or 1), DateTime (milliseconds)
            double real;
            const char16_t *text;
            const char *bytes; // Bytes, and source text inside the setTextSource bytes
        };
    };
    void appendRow(const Value *values, int count);
    // Text may stay where it is in the loaded bytes instead of being copied: setTextSource
    // names those bytes (kept alive by the dataset) and the 8-bit code page table (static) of
    // SourceEightBit values; such text is decoded when read. A text column keeps it so; other
    // columns get a copy. When such values make up less than half of the source, finish()
    // copies them out so that a mostly binary source is not kept alive for them.
    void setTextSource(const QByteArray &source, const char16_t *eightBitTable);

    // Whole columns written in place by a decoder instead of values or rows: the columns'
    // storage lent for `rows` rows. Row r's value goes to values[r] (qint64, double or
    // SourceSpan), its null flag to bit r % 64 of nulls[r / 64] (a null value is also 0).
    struct Target {
        enum class Form : quint8 { None, Integer, Real, SourceSpan };
        Form form = Form::None; // None: every value through setValue
        void *values = nullptr;
        quint64 *nulls = nullptr; // zero when lent
    };
    // Text kept in the setTextSource bytes: offset, and length in bytes << 2 | 1 for UTF-16LE,
    // 2 for 8-bit characters.
    struct SourceSpan {
        quint32 offset;
        quint32 packed;
    };
    static constexpr size_t kMaxSourceSpanLength = (size_t(1) << 30) - 1;
    // Fills one target per loaded column; false (nothing lent) when values or rows came
    // already or prescribed extra fields need filling. Text columns take spans only when
    // `source` is the setTextSource bytes.
    bool takeColumns(const char *source, size_t sourceSize, size_t rows, Target *targets);
    // A value a target does not hold, set at its row (within the rows lent).
    void setValue(size_t row, int col, const Value &v);
    // The rows written, and the source bytes their spans cover.
    void endColumns(size_t rows, size_t spanBytes);
    // Makes the loaded data the dataset's content (open, cursor on the first row).
    void finish();

private:
    friend class ClientDataSet;
    Loader(ClientDataSet *ds, LoadMode mode);
    Column &column(int col) const;
    size_t slot(Column &c) const;
    bool textRef(Column &c, const char *p, size_t byteLength, bool eightBit);
    void sourceText(int col, const char *p, size_t byteLength, bool eightBit);
    void appendValue(int col, const Value &v);
    void closeRow();
    ClientDataSet *m_ds;
    LoadMode m_mode;
    bool m_fieldsSet = false;
    bool m_inRow = false;
    bool m_finished = false;
    int m_columnCount = 0; // columns that receive values (prescribed extra fields stay null)
    int m_rows = 0;
    QByteArray m_source;
    const char16_t *m_eightBit = nullptr;
    size_t m_sourceSize = 0;
    size_t m_refBytes = 0;
    size_t m_flagRows = 0; // rows every column has null flags for
    size_t m_lentRows = 0; // rows of column storage lent by takeColumns
    QList<FieldDef> m_defs;
    std::vector<std::unique_ptr<Column>> m_columns; // staged content, swapped in by finish()
};

// Suspends a dataset's bound controls for one fill, also when the fill throws.
class DisabledControls {
public:
    explicit DisabledControls(ClientDataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~DisabledControls() { m_ds.EnableControls(); }
    DisabledControls(const DisabledControls &) = delete;
    DisabledControls &operator=(const DisabledControls &) = delete;

private:
    ClientDataSet &m_ds;
};

} // namespace data
