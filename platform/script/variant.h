#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace kt::script {

// The script's Variant: Delphi's rules for conversions and operators, with
// Null propagating through arithmetic and refusing to become a plain value.
// Dates are days since 1899-12-30 (TDateTime), kept apart from plain doubles
// so that they print as dates.
class Variant {
public:
    enum class Type : quint8 { Empty, Null, Int, Float, Bool, Str, Date, Array };
    using List = std::vector<Variant>;

    Variant() = default;
    Variant(int v) : m_type(Type::Int), m_int(v) {}
    Variant(qint64 v) : m_type(Type::Int), m_int(v) {}
    Variant(double v) : m_type(Type::Float), m_float(v) {}
    Variant(bool v) : m_type(Type::Bool), m_int(v) {}
    Variant(QString v) : m_type(Type::Str), m_str(std::move(v)) {}
    Variant(const char16_t *v) : Variant(QString::fromUtf16(v)) {}
    explicit Variant(List items) : m_type(Type::Array), m_list(std::make_shared<List>(std::move(items))) {}
    static Variant null() { Variant v; v.m_type = Type::Null; return v; }
    static Variant date(double days) { Variant v(days); v.m_type = Type::Date; return v; }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isString() const { return m_type == Type::Str; }
    bool isNumeric() const { return m_type == Type::Int || m_type == Type::Float || m_type == Type::Date; }

    // Conversions as Delphi does them; Null (and unconvertible text) raises
    // "Could not convert variant of type (X) into type (Y)".
    qint64 toInt() const { return m_type == Type::Int ? m_int : convertToInt(); }
    double toFloat() const { return m_type == Type::Float ? m_float : convertToFloat(); }
    bool toBool() const { return m_type == Type::Bool ? m_int != 0 : convertToBool(); }
    QString toStr() const { return m_type == Type::Str ? m_str : convertToStr(); }
    // Text for display, where Null and Empty are an empty text (VarToStr).
    QString toDisplayString() const;
    const List &items() const;
    const QString &strRef() const { return m_str; }

    QString typeName() const;

    // Operators with Delphi's promotion rules.
    static Variant add(const Variant &a, const Variant &b);
    static Variant subtract(const Variant &a, const Variant &b);
    static Variant multiply(const Variant &a, const Variant &b);
    static Variant divide(const Variant &a, const Variant &b);      // "/"
    static Variant intDivide(const Variant &a, const Variant &b);   // div
    static Variant modulo(const Variant &a, const Variant &b);      // mod
    static Variant logicalAnd(const Variant &a, const Variant &b);
    static Variant logicalOr(const Variant &a, const Variant &b);
    static Variant logicalXor(const Variant &a, const Variant &b);
    static Variant shiftLeft(const Variant &a, const Variant &b);
    static Variant shiftRight(const Variant &a, const Variant &b);
    static Variant negate(const Variant &a);
    static Variant logicalNot(const Variant &a);

    // Comparison: Null equals Null only and orders before every other value.
    static bool equals(const Variant &a, const Variant &b);
    static int compare(const Variant &a, const Variant &b);   // <0, 0, >0

    // The host boundary: QVariant in both directions. An invalid QVariant is
    // Empty; a null QVariant of any type (a database null) is Null.
    static Variant fromQVariant(const QVariant &v);
    QVariant toQVariant() const;

private:
    qint64 convertToInt() const;
    double convertToFloat() const;
    bool convertToBool() const;
    QString convertToStr() const;
    [[noreturn]] void cannotConvert(const char *to) const;

    Type m_type = Type::Empty;
    union {
        qint64 m_int = 0;
        double m_float;
    };
    QString m_str;
    std::shared_ptr<List> m_list;
};

} // namespace kt::script
