#pragma once

// Typed calls over the generic messages. An operation is declared once as a
// type with its name and a signature written with wire types and directions,
// for example
//
//     struct ReturnData_2013 {
//         static constexpr const char *kName = "ReturnData_2013";
//         static constexpr const char *kParameterNames = "sql_text error_flag server_name";
//         using Signature = Variant(In<WideString>, Out<Integer>, In<WideString>);
//         static constexpr auto member = &IVIDuvazir::ReturnData_2013; // for Dispatch
//     };
//
// From that declaration MethodType<Signature> gives the C++ method type
// (QVariant(const QString &, qint32 &, const QString &)), RemoteCall sends
// the In values and reads back the result and the Out values, and Dispatch
// decodes a request, calls the implementation and encodes the answer.
//
// A wire type has `using Cpp`, a `kName`, its width on the wire (`kWidth`
// values) and append()/take(); ScalarWire makes one from toWire()/fromWire(),
// ExactWire from one kind of wire value, and Repeated<T, N> passes N
// parameters of one type as one std::array.

#include "platform/rpc/channel.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/service.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

namespace kt::rpc {

template <class T> struct In {};
template <class T> struct Out {};

template <class Self, class CppType> struct ScalarWire {
    using Cpp = CppType;
    static constexpr int kWidth = 1;
    static void append(ValueList &values, const Cpp &value) { values.append(Self::toWire(value)); }
    static Cpp take(const ValueList &values, qsizetype &next) { return Self::fromWire(values.at(next++)); }
};

// The value as the wire type T, or ProtocolError naming what was expected.
template <class T> const T &valueOf(const Value &value, const char *expected)
{
    if (const T *v = std::get_if<T>(&value))
        return *v;
    throw ProtocolError(QStringLiteral("%1 expected, %2 found").arg(QLatin1String(expected), typeName(value)));
}

// A wire type that travels as one value of the matching kind; with
// NullIsEmpty a null value reads as the empty value.
template <class Self, class CppType, bool NullIsEmpty = false> struct ExactWire : ScalarWire<Self, CppType> {
    static Value toWire(const CppType &value) { return value; }
    static CppType fromWire(const Value &value)
    {
        if constexpr (NullIsEmpty) {
            if (std::holds_alternative<std::monostate>(value))
                return CppType();
        }
        return valueOf<CppType>(value, Self::kName);
    }
};

template <class T, int N> struct Repeated {
    using Cpp = std::array<typename T::Cpp, N>;
    static constexpr int kWidth = N * T::kWidth;
    static constexpr const char *kName = T::kName;
    static void append(ValueList &values, const Cpp &items)
    {
        for (const auto &item : items)
            T::append(values, item);
    }
    static Cpp take(const ValueList &values, qsizetype &next)
    {
        Cpp items;
        for (auto &item : items)
            item = T::take(values, next);
        return items;
    }
};

// What a declared operation looks like on the wire, for listings and checks.
struct ParameterInfo {
    QString name;
    bool isIn = true;
    QString type;
};

struct OperationInfo {
    QString name;
    QString identifier;
    QString resultType; // empty: no result
    QList<ParameterInfo> parameters;
};

namespace detail {

template <class P> struct ParamTraits;
template <class T> struct ParamTraits<In<T>> {
    using Wire = T;
    using Arg = const typename T::Cpp &;
    static constexpr bool isIn = true;
};
template <class T> struct ParamTraits<Out<T>> {
    using Wire = T;
    using Arg = typename T::Cpp &;
    static constexpr bool isIn = false;
};

template <class R> struct ResultTraits {
    using Cpp = typename R::Cpp;
    static constexpr int width = R::kWidth;
};
template <> struct ResultTraits<void> {
    using Cpp = void;
    static constexpr int width = 0;
};

template <class Sig> struct SignatureTraits;
template <class R, class... P> struct SignatureTraits<R(P...)> {
    using Method = typename ResultTraits<R>::Cpp(typename ParamTraits<P>::Arg...);
    static constexpr int inWidth = (0 + ... + (ParamTraits<P>::isIn ? ParamTraits<P>::Wire::kWidth : 0));
    static constexpr int outWidth = (0 + ... + (ParamTraits<P>::isIn ? 0 : ParamTraits<P>::Wire::kWidth));
    static constexpr int wireParameters = inWidth + outWidth;
    static constexpr int answerWidth = ResultTraits<R>::width + outWidth;
};

constexpr int countWords(std::string_view text)
{
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        if (c == ' ') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

template <class P, class V> void appendIn(ValueList &values, const V &value)
{
    if constexpr (ParamTraits<P>::isIn)
        ParamTraits<P>::Wire::append(values, value);
}

template <class P, class V> void appendOut(ValueList &values, const V &value)
{
    if constexpr (!ParamTraits<P>::isIn)
        ParamTraits<P>::Wire::append(values, value);
}

template <class P, class V> void takeIn(const ValueList &values, qsizetype &next, V &target)
{
    if constexpr (ParamTraits<P>::isIn)
        target = ParamTraits<P>::Wire::take(values, next);
}

template <class P, class V> void takeOut(const ValueList &values, qsizetype &next, V &target)
{
    if constexpr (!ParamTraits<P>::isIn)
        target = ParamTraits<P>::Wire::take(values, next);
}

template <class P> void describeParameter(QList<ParameterInfo> &parameters, const QStringList &names)
{
    using Wire = typename ParamTraits<P>::Wire;
    for (int i = 0; i < Wire::kWidth; ++i) {
        const qsizetype at = parameters.size();
        parameters.append({names.value(at), ParamTraits<P>::isIn, QLatin1String(Wire::kName)});
    }
}

template <class Sig> struct Describe;
template <class R, class... P> struct Describe<R(P...)> {
    static void into(OperationInfo &info, const QStringList &names)
    {
        if constexpr (ResultTraits<R>::width > 0)
            info.resultType = QLatin1String(R::kName);
        (describeParameter<P>(info.parameters, names), ...);
    }
};

} // namespace detail

template <class Sig> using MethodType = typename detail::SignatureTraits<Sig>::Method;

// The parameter names of an operation must name every value it puts on the wire.
template <class Op> constexpr bool namesMatchSignature()
{
    return detail::countWords(Op::kParameterNames) == detail::SignatureTraits<typename Op::Signature>::wireParameters;
}

template <class Op> OperationInfo describe()
{
    OperationInfo info{QLatin1String(Op::kName), QLatin1String(Op::kIdentifier), {}, {}};
    detail::Describe<typename Op::Signature>::into(info, QString::fromLatin1(Op::kParameterNames).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return info;
}

// The In values of an operation as they go on the wire (for requests, and
// for events, whose parameters are all In).
template <class Op, class Sig = typename Op::Signature> struct EncodeIns;

template <class Op, class R, class... P> struct EncodeIns<Op, R(P...)> {
    static ValueList run(typename detail::ParamTraits<P>::Arg... args)
    {
        ValueList ins;
        ins.reserve(detail::SignatureTraits<R(P...)>::inWidth);
        (detail::appendIn<P>(ins, args), ...);
        return ins;
    }
};

template <class Op, class Sig = typename Op::Signature> struct RemoteCall;

template <class Op, class R, class... P> struct RemoteCall<Op, R(P...)> {
    using Traits = detail::SignatureTraits<R(P...)>;

    static typename detail::ResultTraits<R>::Cpp run(Channel &channel, const QString &service, typename detail::ParamTraits<P>::Arg... args)
    {
        const ValueList answer = channel.call(service, QLatin1String(Op::kName), EncodeIns<Op>::run(args...));
        if (answer.size() != Traits::answerWidth)
            throw ProtocolError(QStringLiteral("The answer to %1 has %2 values instead of %3")
                                    .arg(QLatin1String(Op::kName)).arg(answer.size()).arg(Traits::answerWidth));
        [[maybe_unused]] qsizetype next = detail::ResultTraits<R>::width;
        (detail::takeOut<P>(answer, next, args), ...);
        if constexpr (detail::ResultTraits<R>::width > 0) {
            qsizetype first = 0;
            return R::take(answer, first);
        }
    }
};

template <class Interface, class Op, class Sig = typename Op::Signature> struct Dispatch;

template <class Interface, class Op, class R, class... P> struct Dispatch<Interface, Op, R(P...)> {
    using Traits = detail::SignatureTraits<R(P...)>;

    static ValueList run(Interface &implementation, const ValueList &ins)
    {
        if (ins.size() != Traits::inWidth)
            throw ProtocolError(QStringLiteral("%1 takes %2 values, the request carries %3")
                                    .arg(QLatin1String(Op::kName)).arg(Traits::inWidth).arg(ins.size()));
        return call(implementation, ins, std::index_sequence_for<P...>());
    }

private:
    template <size_t... I> static ValueList call(Interface &implementation, const ValueList &ins, std::index_sequence<I...>)
    {
        std::tuple<typename detail::ParamTraits<P>::Wire::Cpp...> args;
        [[maybe_unused]] qsizetype next = 0;
        (detail::takeIn<P>(ins, next, std::get<I>(args)), ...);
        ValueList answer;
        answer.reserve(Traits::answerWidth);
        if constexpr (detail::ResultTraits<R>::width > 0)
            R::append(answer, (implementation.*Op::member)(std::get<I>(args)...));
        else
            (implementation.*Op::member)(std::get<I>(args)...);
        (detail::appendOut<P>(answer, std::get<I>(args)), ...);
        return answer;
    }
};

// A service whose operations are dispatched by name to a fresh implementation
// object per call, made by the factory with the call's context.
template <class Interface> class TypedService : public Service {
public:
    using Handler = ValueList (*)(Interface &, const ValueList &);
    using Factory = std::function<std::unique_ptr<Interface>(const CallContext &)>;

    TypedService(QString name, QHash<QString, Handler> handlers, Factory factory)
        : m_name(std::move(name)), m_handlers(std::move(handlers)), m_factory(std::move(factory))
    {
    }

    QString name() const override { return m_name; }

    ValueList invoke(const QString &operation, const ValueList &ins, const CallContext &context) override
    {
        const Handler handler = m_handlers.value(operation);
        if (!handler)
            throw RemoteException(QStringLiteral("EUnknownOperation"), QStringLiteral("%1 has no operation %2").arg(m_name, operation));
        const std::unique_ptr<Interface> implementation = m_factory(context);
        return handler(*implementation, ins);
    }

private:
    QString m_name;
    QHash<QString, Handler> m_handlers;
    Factory m_factory;
};

} // namespace kt::rpc
