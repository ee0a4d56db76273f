#pragma once
// The result of one statement: counts, a 0-based row cursor, the current row's values by
// column name or 1-based number converted by the column's type name, and one thin
// accessor per client-library result function. Holds the client library's result until
// Destroy (PGCLOSE) or until its last holder lets it go.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "relata/pqlib.h"
#include "runtime/object.h"
#include "runtime/value.h"

namespace relata {

class TRelata;

class TResult : public rt::Object {
public:
    // Groups of the type names: how a column's text turns into a value.
    enum class Group : unsigned char { Untyped, Number, Date, Logical, Text, Timestamp, None };
    static Group GroupOf(std::string_view typeName);

    // conn: the connection that made the result (not kept alive by it); res may be null
    // (a result over no result: no rows, no columns); types: the connection's type table.
    static std::shared_ptr<TResult> New(const std::shared_ptr<TRelata>& conn, PgResult* res,
                                        const rt::Value& types,
                                        std::shared_ptr<const PqLib> handle);
    TResult(const std::shared_ptr<TRelata>& conn, PgResult* res, const rt::Value& types,
            std::shared_ptr<const PqLib> handle);
    ~TResult() override;
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;

    std::string ClassName() const override { return "TResult"; }
    // A member the class does not declare reads the column of that name (oRes:naziv);
    // the declared data members and argument-less reads (rows, cols, eof...) win.
    rt::Value GetNoIVar(std::string_view name) override;

    // --- members -------------------------------------------------------------------
    const std::shared_ptr<const PqLib>& Handle() const { return handle_; }
    PgResult* resID() const { return res_; }  // null once released
    long curTuple() const { return cur_; }
    std::shared_ptr<TRelata> connID() const { return conn_.lock(); }
    long rows = 0;
    long cols = 0;
    std::vector<std::string> FieldNames;  // lower case, column order
    // Empty when the connection had no type table; else cols + 1 names, the last "".
    std::vector<std::string> FieldTypes;

    // --- life ------------------------------------------------------------------------
    void Destroy();  // PQclear once; later calls do nothing
    void Clear() { Destroy(); }

    // --- client-library accessors (0-based rows and columns) ------------------------
    std::string FName(int column) const;
    int FNumber(const std::string& name) const;
    PgOid FType(int column) const;
    int FMod(int column) const;
    int FSize(int column) const;
    // Text of a value; NULL and anything outside the rows or columns read as "".
    std::string GetValue(long row, long column) const;
    int GetLength(long row, long column) const;
    bool GetIsNULL(long row, long column) const;
    bool BinaryTuples() const;
    std::string CmdStatus() const;
    std::string CmdTuples() const;
    PgOid OidValue() const;
    std::string OidStatus() const;
    int ResultStatus() const;
    std::string ResStatus(int status) const;
    std::string ResultErrorMessage() const;
    // Text of one error field (PG_DIAG_* code, e.g. 'C' for the SQLSTATE); "" when absent.
    std::string ResultErrorField(int fieldcode) const;
    std::shared_ptr<TResult> MakeEmptyPGResult(int status) const;
    std::string EscapeString(const std::string& text) const;
    std::string EscapeBytea(const std::string& bytes) const;
    std::string UnescapeBytea(const std::string& text) const;

    // --- values ----------------------------------------------------------------------
    // 1-based position of a column name (lower-cased, exact, leftmost), 0 when none.
    long Lookup(std::string_view name) const;
    // Typed value of a column (name or 1-based number) in the current row, or in the
    // given 1-based row without moving the cursor. Unknown column: the box
    // "Trazeno polje ne postoji [...] !" and NIL.
    rt::Value FieldGet(std::string_view name, long row = 0);
    rt::Value FieldGet(const char* name, long row = 0) {
        return FieldGet(std::string_view(name), row);
    }
    rt::Value FieldGet(const std::string& name, long row = 0) {
        return FieldGet(std::string_view(name), row);
    }
    rt::Value FieldGet(long position, long row = 0);
    rt::Value FieldGet(const rt::Value& nameOrPosition, long row = 0);
    template <class T>
    rt::Value Get(T&& nameOrPosition, long row = 0) {
        return FieldGet(std::forward<T>(nameOrPosition), row);
    }
    // Plain text of the current row's value; "" (no box) for an unknown column.
    std::string FieldValue(const rt::Value& nameOrPosition);
    std::string Value(const rt::Value& nameOrPosition) { return FieldValue(nameOrPosition); }
    // A block giving the column's typed value in whatever row is current when it runs;
    // a block giving "" when the result has no rows or no such column.
    rt::Value FieldBlock(const std::string& name);
    rt::Value Block(const std::string& name) { return FieldBlock(name); }
    std::vector<std::string> GetFieldNames() const;
    // {{name as the server reports it, typed value}, ...} of the current row.
    rt::Value GetData();
    // The typed values of 1-based row `row` in a new array of cols + extra cells (the extra
    // ones NIL), its long texts in the array's own block. No cursor move.
    rt::Value RowArray(long row, std::size_t extra = 0);

    // --- cursor ----------------------------------------------------------------------
    bool Exist() const { return rows > 0; }
    long Skip(long count = 1);
    void GoTop();
    long GoTo(long row);
    long GoTo(const rt::Value& row);  // only a number is acted on
    void GoBottom();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    long RecNo() const { return rows > 0 ? cur_ : 1; }
    double Position() const;
    long GoPosition(double percentage);

private:
    friend class TRelata;
    // Takes the next result of the same statement (a row of a streamed result: the same
    // columns) and releases the one held; names, types and groups stay as they are.
    void Feed(PgResult* next);
    rt::Value Convert(long position, long row);
    std::string_view CellText(long r, long c) const;  // 0-based; "" outside or NULL
    Group GroupAt(long c) const;                      // 0-based
    static bool KeepsText(Group g);
    static rt::Value Typed(Group g, std::string_view text);
    rt::Value EmptyValue(long position) const;
    rt::Value Missing(const rt::Value& argument);

    std::shared_ptr<const PqLib> handle_;
    std::weak_ptr<TRelata> conn_;
    PgResult* res_ = nullptr;
    char* (*getvalue_)(const PgResult*, int, int) = nullptr;  // bound once per result
    int (*getlength_)(const PgResult*, int, int) = nullptr;
    int ntuples_ = 0;  // the client library's own counts, for bounds checks
    int nfields_ = 0;
    long cur_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<Group> groups_;     // per column; Untyped when there is no type table
    mutable std::size_t hint_ = 0;  // column after the last one found by name
    std::vector<bool> hintUnique_;  // per column: no other column has its name
};

}  // namespace relata
