#pragma once

#include <QString>
#include <memory>

// The static types of the language. The compiler gives every expression one
// of these, so that Integer, Double and String values never go through the
// Variant path unless the script asks for a Variant.
namespace kt::script {

enum class Kind : quint8 { Void, Integer, Float, Boolean, Char, String, Variant, Array };

// The declared width of an integer or real; stores narrow to it.
enum class Sub : quint8 {
    None,
    Int32, Int64, Cardinal, Byte, Word, ShortInt, SmallInt,
    Double, Single, Currency, DateTime,
};

// Where a value of the type lives in a frame.
enum class Storage : quint8 { Num, Str, Var, Arr };

struct ArrayInfo;

struct Type {
    Kind kind = Kind::Void;
    Sub sub = Sub::None;
    std::shared_ptr<const ArrayInfo> array;

    static Type voidType() { return {}; }
    static Type integer(Sub s = Sub::Int64) { return {Kind::Integer, s, nullptr}; }
    static Type floating(Sub s = Sub::Double) { return {Kind::Float, s, nullptr}; }
    static Type boolean() { return {Kind::Boolean, Sub::None, nullptr}; }
    static Type character() { return {Kind::Char, Sub::None, nullptr}; }
    static Type string() { return {Kind::String, Sub::None, nullptr}; }
    static Type variant() { return {Kind::Variant, Sub::None, nullptr}; }
    static Type arrayOf(std::shared_ptr<const ArrayInfo> info) { return {Kind::Array, Sub::None, std::move(info)}; }

    bool is(Kind k) const { return kind == k; }
    bool isNumeric() const { return kind == Kind::Integer || kind == Kind::Float; }
    bool isOrdinal() const { return kind == Kind::Integer || kind == Kind::Char || kind == Kind::Boolean; }
    bool isText() const { return kind == Kind::String || kind == Kind::Char; }
    Storage storage() const;
    QString name() const;
    // Same type for assignment purposes (arrays compared element by element).
    bool sameAs(const Type &other) const;
};

struct ArrayInfo {
    bool dynamic = false;
    qint64 low = 0;
    qint64 high = -1;
    Type element;
};

// The predefined type names (upper case): INTEGER, DOUBLE, STRING, TDATETIME, …
// Returns false for an unknown name.
bool builtinType(const QString &upperName, Type &type);

} // namespace kt::script
