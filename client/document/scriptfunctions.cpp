// The functions of the formula library that need the window: the controls
// by name (XGetProp, XSetProp, XSetGridFilter) and the named operations of
// XFunction that act on windows ("variable_action", "scroll_load_detail",
// "close"). The document model answers every function on data and asks the
// window for these.

#include "client/document/ktorder.h"
#include "platform/script/scripterror.h"

namespace kt::document {

namespace {

int flagOf(std::span<const QVariant> args, size_t at)
{
    return at < args.size() ? args[at].toInt() : 0;
}

} // namespace

bool TKTOrder::answerViewFunction(const QString &upperName, std::span<const QVariant> args, QVariant &result)
{
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : QVariant(); };
    auto text = [&](size_t i) { return arg(i).toString(); };
    result = QVariant();
    if (upperName == QLatin1String("XGETPROP")) {
        result = controlPropertyByName(text(0), text(1), flagOf(args, 2));
        return true;
    }
    if (upperName == QLatin1String("XSETPROP")) {
        setControlPropertyByName(text(0), text(1), arg(2));
        return true;
    }
    if (upperName == QLatin1String("XSETGRIDFILTER")) {
        setGridFilter(text(0), text(1), arg(2), text(3));
        return true;
    }
    if (upperName == QLatin1String("XFUNCTION")) {
        bool answered = false;
        result = Script_Function(text(0), args.subspan(std::min<size_t>(1, args.size())), answered);
        return answered;
    }
    return false;
}

QVariant TKTOrder::Script_Function(const QString &name, std::span<const QVariant> values, bool &answered)
{
    auto v = [&](size_t i) { return i < values.size() ? values[i] : QVariant(); };
    answered = true;
    if (name == QLatin1String("scroll_load_detail")) {
        if (fScroll_Load_Detail_Form)
            if (dataset::TClientDataSet *ds = m_model.scriptTable(v(0).toString(), 0); ds && !ds->isEmpty())
                if (const dataset::TField *f = ds->findField(v(1).toString()))
                    fScroll_Load_Detail_Form->variable_action_Scroll_Load_Detail(f->asInteger());
        return {};
    }
    if (name == QLatin1String("variable_action")) {
        const int component = v(0).toInt();
        if (m_model.locateComponent(component))
            variable_action(component);
        return {};
    }
    if (name == QLatin1String("close")) {
        close();
        return {};
    }
    answered = false;
    return {};
}

} // namespace kt::document
