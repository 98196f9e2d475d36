/*
 * Builds the script function library: a fixed list of declaration texts is registered with a
 * script engine, and each one is bound to the same dispatcher, which routes every script call by
 * its upper-case name. A static table answers the functions that need no window, such as rounding,
 * text, cipher, message and nested-script calls. Any name not in that table goes to the host's
 * callWindowFunction. install must run on an engine before its scripts can call these functions,
 * while runScript creates a short-lived engine of its own. Every handler reaches the window
 * through the one FormulaHost reference held by the library.
 */
#include "client/formula/formulalibrary.h"

#include "client/foundation/textutils.h"
#include "client/formula/formulafunctions.h"
#include "client/formula/pinyininitials.h"
#include "common/cipher/passwordcipher.h"
#include "platform/script/engine.h"

#include <QHash>

namespace kt::formula {

// The list is a function-local static, built on first use and shared by every caller, and its
// order is the order install registers it in. Some texts put a comma between parameter groups or
// give a procedure a result type; the registration test compiles calls to both forms.
const QStringList &FormulaLibrary::declarations()
{
    static const QStringList texts = {
        QStringLiteral("function  XGetData(s_table,s_sql:String;server_number:integer=0)"),
        QStringLiteral("function  XGetString(s_sql:string;server_number:integer=0):string"),
        QStringLiteral("function  XRunSql(s_sql:string;server_number:integer=0):string"),
        QStringLiteral("function  XGetDate(server_number:integer=0):string"),
        QStringLiteral("function  XGetTime(server_number:integer=0):string"),
        QStringLiteral("function  XGetMaxNumber(table_info,field_info:string;number_count:integer=1;server_number:integer=0):integer;"),
        QStringLiteral("function  XSaveDelta(s_table1, s_table2, s_table3,s_table4,s_table5: string;table_info1,table_info2,table_info3,table_info4,table_info5,sql_text:string;server_number:integer=0):integer;"),
        QStringLiteral("function  XDownloadFile(s_server_path,s_to_path,s_file_name:string;i_flag:integer;server_number:integer=0): integer;"),
        QStringLiteral("function  XUploadFile(s_server_path,s_from_path:string;server_number:integer=0):integer;"),
        QStringLiteral("function     XFieldAsVar(s_table,s_field:string;i_flag:integer=0;b_sql_quotation_marks:boolean=false): Variant"),
        QStringLiteral("function  XFieldAsString(s_table,s_field:string;i_flag:integer=0;b_sql_quotation_marks:boolean=false): string"),
        QStringLiteral("function   XFieldAsFloat(s_table,s_field:string;i_flag:integer=0):double"),
        QStringLiteral("function     XFieldAsInt(s_table,s_field:string;i_flag:integer=0):integer"),
        QStringLiteral("procedure      XSetValue(s_table,s_field:String;v_value:Variant;i_flag:integer=0)"),
        QStringLiteral("procedure         XFirst(s_table:string;i_flag: integer=0)"),
        QStringLiteral("procedure          XNext(s_table:string;i_flag: integer=0)"),
        QStringLiteral("procedure         XPrior(s_table:string;i_flag: integer=0)"),
        QStringLiteral("procedure        XAppend(s_table:string,i_flag: integer=0)"),
        QStringLiteral("procedure        XDelete(s_table:string,i_flag: integer=0)"),
        QStringLiteral("function            XEof(s_table:string;i_flag: integer=0):boolean"),
        QStringLiteral("function        XIsEmpty(s_table:string;i_flag: integer=0):boolean"),
        QStringLiteral("procedure          XPost(s_table:string;i_flag: integer=0)"),
        QStringLiteral("function    XRecordCount(s_table:string;i_flag: integer=0):integer"),
        QStringLiteral("function    XChangeCount(s_table:string;i_flag: integer=0):integer"),
        QStringLiteral("function         XLocate(s_table,s_field:string;v_value:variant;i_flag: integer=0):boolean;"),
        QStringLiteral("function XMergeChangeLog(s_table:string;i_flag: integer=0):integer"),
        QStringLiteral("procedure     XSetFilter(s_table,s_filter:string;i_flag: integer=0)"),
        QStringLiteral("procedure         XSetDS(s_table:string;i_flag: integer=0)"),
        QStringLiteral("procedure         XCutDS(s_table:string;i_flag: integer=0)"),
        QStringLiteral("procedure      XAddIndex(s_table,s_name,s_fields,s_descfields:string)"),
        QStringLiteral("function    XCheckRepeat(s_fields,s_table_name,s_key_field,s_filter_sql:string):integer;"),
        QStringLiteral("function  XGetProp(s_com,s_prop:string;i_flag:integer=0):variant"),
        QStringLiteral("procedure XSetProp(s_com,s_prop:string;v:variant)"),
        QStringLiteral("procedure XSetGridFilter(s_com,s_kind:string;v_value:variant;s_display_value:string);"),
        QStringLiteral("function  XIfTreeLeaf(s_table,s_key_field,s_parent_field:string):boolean"),
        QStringLiteral("procedure XAppendRow(s_table:string)"),
        QStringLiteral("function  XCeil(d:double):double"),
        QStringLiteral("function  XRoundTo(d_value:double;i_digit:integer):double;"),
        QStringLiteral("function  XCurrencyCN(d:double):string"),
        QStringLiteral("function  XChnToPy(s_string:string):string"),
        QStringLiteral("function  XFormatDateTime(i:integer):string"),
        QStringLiteral("function  XReplacestring(const s, oldpattern, newpattern:string):string;"),
        QStringLiteral("function  XPrintf(s_message:string;s_caption:string='';i_flag:integer=0):integer;"),
        QStringLiteral("procedure XSetSqlCondition(s_condition_name,s_condition: string)"),
        QStringLiteral("function  XScript(s_script:string):variant"),
        QStringLiteral("procedure XFunction(s_function_name:string;v_1,v_2,v_3,v_4,v_5:variant):variant;"),
        QStringLiteral("function  XCompressJpg(s_file_path, s_com: string; i_quality,i_height, i_width: integer): integer;"),
        QStringLiteral("function  XEncrypKey(Src:String;Key:String='pebblestorm'):string;"),
        QStringLiteral("function  XUncrypKey(Src:String;Key:String='pebblestorm'):string;"),
    };
    return texts;
}

// Registers "result" first and then every declaration, each bound to the same lambda that captures
// this, so the engine calls back into this library for as long as it runs scripts.
bool FormulaLibrary::install(kt::script::Engine &engine)
{
    bool all = true;
    engine.addVariable(QStringLiteral("result"), 0);
    const auto dispatch = [this](const QString &name, std::span<const QVariant> args) { return call(name, args); };
    for (const QString &declaration : declarations()) {
        // The call comes before `&& all` so that a refused declaration does not short-circuit the
        // rest; with the operands swapped, every declaration after the first refusal would go
        // unregistered.
        all = engine.addFunction(declaration, dispatch) && all;
    }
    // Script-level messages such as ShowMessage reach the host with an empty caption and flags 0,
    // which the test records as "|hi|0".
    engine.setMessageHandler([this](const QString &text) { m_host.showMessage(text, QString(), 0); });
    return all;
}

// Names arrive upper-cased, matching the table keys; the test sees XAppend forwarded as "XAPPEND".
// The handlers index args directly, relying on the engine to fill declared defaults so that args
// has every declared parameter.
QVariant FormulaLibrary::call(const QString &upperName, std::span<const QVariant> args)
{
    using Handler = QVariant (*)(FormulaLibrary &, std::span<const QVariant>);
    // Built once. The lambdas capture nothing, so they convert to plain function pointers, and
    // they receive the library as a parameter to reach m_host.
    static const QHash<QString, Handler> own = {
        {QStringLiteral("XCEIL"), [](FormulaLibrary &, std::span<const QVariant> a) { return QVariant(Ceil(a[0].toDouble())); }},
        {QStringLiteral("XROUNDTO"), [](FormulaLibrary &, std::span<const QVariant> a) { return QVariant(RoundTo(a[0].toDouble(), a[1].toInt())); }},
        {QStringLiteral("XCURRENCYCN"), [](FormulaLibrary &, std::span<const QVariant> a) { return QVariant(kt::foundation::MoneyInWords(a[0].toDouble())); }},
        {QStringLiteral("XCHNTOPY"), [](FormulaLibrary &, std::span<const QVariant> a) { return QVariant(ChnToPy(a[0].toString())); }},
        {QStringLiteral("XFORMATDATETIME"), [](FormulaLibrary &l, std::span<const QVariant> a) {
             // Only flag 1 yields the formatted server time; any other value returns an empty
             // string, so XFormatDateTime(2) gives ''.
             return QVariant(a[0].toInt() == 1 ? FormatServerTime(1, l.m_host.serverTime()) : QString());
         }},
        {QStringLiteral("XREPLACESTRING"), [](FormulaLibrary &, std::span<const QVariant> a) {
             // Matching ignores case: ('Select a FROM t from', 'from', 'X') gives 'Select a X t
             // X'.
             return QVariant(kt::foundation::ReplaceAllIgnoreCase(a[0].toString(), a[1].toString(), a[2].toString()));
         }},
        {QStringLiteral("XENCRYPKEY"), [](FormulaLibrary &, std::span<const QVariant> a) { return QVariant(kt::cipher::Encrypt(a[0].toString(), a[1].toString())); }},
        {QStringLiteral("XUNCRYPKEY"), [](FormulaLibrary &, std::span<const QVariant> a) {
             // A cipher ConversionError is rethrown as a script RuntimeError so that the running
             // formula fails through the engine; the test shows XUncrypKey('zz') making the
             // formula return -1 with one recorded failure.
             try {
                 return QVariant(kt::cipher::Decrypt(a[0].toString(), a[1].toString()));
             } catch (const kt::cipher::ConversionError &e) {
                 throw kt::script::RuntimeError(QString::fromUtf8(e.what()));
             }
         }},
        {QStringLiteral("XPRINTF"), [](FormulaLibrary &l, std::span<const QVariant> a) {
             // The host's answer is the function result; with the test host answering 2,
             // XPrintf('sure?', 'Ask', 1) + XPrintf('plain') gives 4.
             return QVariant(l.m_host.showMessage(a[0].toString(), a[1].toString(), a[2].toInt()));
         }},
        {QStringLiteral("XSCRIPT"), [](FormulaLibrary &l, std::span<const QVariant> a) { return l.xScript(a); }},
        {QStringLiteral("XFUNCTION"), [](FormulaLibrary &l, std::span<const QVariant> a) { return l.xFunction(a); }},
    };
    // QHash::value returns a null pointer for an unknown name, which sends it to the host.
    // XFUNCTION is in the table, so it reaches xFunction first, and xFunction forwards only the
    // names it does not handle.
    if (const Handler handler = own.value(upperName))
        return handler(*this, args);
    return m_host.callWindowFunction(upperName, args);
}

bool FormulaLibrary::runScript(const QString &script, bool silent, QVariant &result)
{
    // A fresh engine each time, so that a script may itself call XScript.
    kt::script::Engine engine;
    // result is read back only after a successful run, so a script that never assigns it yields 0.
    engine.addVariable(QStringLiteral("result"), 0);
    if (engine.execute(script)) {
        result = engine.variable(QStringLiteral("result"));
        return true;
    }
    // The box shows the engine's error text with flags 0; the test expects the error text to begin
    // with "1:".
    if (!silent)
        m_host.showMessage(engine.error().toString(), QStringLiteral("脚本错误"), 0);
    return false;
}

QVariant FormulaLibrary::xScript(std::span<const QVariant> args)
{
    QVariant result;
    // A failed script yields -1, the same value a script can assign itself, so callers cannot tell
    // the two apart. For example, XScript('result := 6 * 7;') gives 42.
    return runScript(args[0].toString(), false, result) ? result : QVariant(-1);
}

QVariant FormulaLibrary::xFunction(std::span<const QVariant> args)
{
    // The sub-function name is compared exactly, so only lower-case "isnumeric" and "check_script"
    // are handled here.
    const QString name = args[0].toString();
    // The test shows '12.5', ' -3e2 ' and 42 giving 1, and 'abc', '' and Null giving -1.
    if (name == QLatin1String("isnumeric"))
        return IsNumeric(args[1]);
    if (name == QLatin1String("check_script")) {
        QVariant ignored;
        // args[2] is the silent flag. The script's own result is discarded, and only 1 for success
        // or -1 for failure is returned.
        return runScript(args[1].toString(), args[2].toBool(), ignored) ? 1 : -1;
    }
    // The host receives every argument, including the sub-function name in args[0], under the name
    // "XFUNCTION".
    return m_host.callWindowFunction(QStringLiteral("XFUNCTION"), args);
}

} // namespace kt::formula
