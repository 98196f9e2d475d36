/*
 * Declares the VIDuvazir contract as one X-macro list that other macros expand into IVIDuvazir's
 * methods, the operation types and proxy in namespace viduvazir, and the service declarations that
 * viduvazir.cpp defines. The library, service and interface identifiers and the file chunk size
 * are kept beside it as constants. A server passes a VIDuvazirFactory to makeVIDuvazirService; a
 * client wraps a channel in VIDuvazirProxy. Entries are positional, so an operation added at the
 * end keeps the earlier operation numbers, while one inserted in the middle shifts every number
 * after it.
 */
#pragma once

// VIDuvazir, the application server's remote service: its operations are
// declared once, in KT_VIDUVAZIR_OPERATIONS below, in interface order. The
// interface IVIDuvazir (implemented by the server), the client proxy
// VIDuvazirProxy and the server's dispatcher are all derived from that one
// list, so the two ends cannot disagree on names, order, directions or types.

#include "common/contracts/contractmacros.h"
#include "common/contracts/wiretypes.h"

#include <QList>

namespace kt::contracts {

// The library and service names with their identifiers; kVIDuvazirService is also the service name
// the viduvazir namespace takes as kService.
inline constexpr char kRIZudevovLibrary[] = "RIZudevov";
inline constexpr char kRIZudevovLibraryId[] = "{E13382F7-4C7F-462E-BB82-6EB90CECE665}";
inline constexpr char kVIDuvazirService[] = "VIDuvazir";
inline constexpr char kVIDuvazirServiceId[] = "{A2E2EBAF-F323-4C32-B75D-32960F073830}";
inline constexpr char kIVIDuvazirInterfaceId[] = "{0A903AC0-6977-4CF2-8978-12E15BDAA7C0}";

// downloadsequence hands out files in chunks of this size, and clients cut
// their uploads to the same size, so that large files stay within the
// message limit.
inline constexpr int kFileChunkSize = 65536;

// The SQL dialect GetSqlDialect reports: the numbers a client hands to its
// SQL preparation (1 the SQL Server form, 3 Firebird, 4 PostgreSQL).
enum class SqlDialect : qint32 { SqlServer = 1, Firebird = 3, PostgreSql = 4 };

// Parameter names are one space-separated string per operation, with one name per wire parameter
// in order. A Repeated<T, N> argument takes N names, so this list holds 5 + 5 + 1 = 11.
#define KT_SAVEDELTA5_NAMES "delta1 delta2 delta3 delta4 delta5 table_info1 table_info2 table_info3 table_info4 table_info5 sql_text"
// 8 + 8 + 1 = 17 names; the _2013 variants append " server_name" by string-literal concatenation.
#define KT_SAVEDELTA8_NAMES                                                                                                     \
    "delta1 delta2 delta3 delta4 delta5 delta6 delta7 delta8 table_info1 table_info2 table_info3 table_info4 table_info5 "      \
    "table_info6 table_info7 table_info8 sql_text"
// 12 + 12 + 1 = 25 names, which the _2013 variant brings to the 26 parameters the contract test
// checks.
#define KT_SAVEDELTA12_NAMES                                                                                                    \
    "delta1 delta2 delta3 delta4 delta5 delta6 delta7 delta8 delta9 delta10 delta11 delta12 table_info1 table_info2 "          \
    "table_info3 table_info4 table_info5 table_info6 table_info7 table_info8 table_info9 table_info10 table_info11 "            \
    "table_info12 sql_text"
// The three leading parameters shared by the SetCompanyAddress variants, GetCompanyAddress and
// UpdateCompanyInfo.
#define KT_COMPANY_NAMES "company_server_name company_server_password data_center_server_name"

// OP(name, operation identifier, signature, parameter names on the wire)
#define KT_VIDUVAZIR_OPERATIONS(OP)                                                                                            \
    OP(ReturnData, "{90D25391-A2D9-426B-95D5-013666AF4002}", Variant(In<WideString>), "sql_text")                               \
    OP(ReturnData_2013, "{F459F1DF-A948-4D30-A750-6EF2AC6AB986}", Variant(In<WideString>, Out<Integer>, In<WideString>),       \
       "sql_text error_flag server_name")                                                                                      \
    OP(RunSql, "{E0725F3D-A1B5-4079-8683-0B1005B08167}", Integer(In<WideString>), "sql_text")                                   \
    OP(RunSql_2013, "{5F69CED4-B3AF-4018-8FFB-A35CBF45F558}", Integer(In<WideString>, In<WideString>), "sql_text server_name")  \
    OP(GetString, "{75E8A2AA-A7E3-43B0-9841-DAB98A37579A}", WideString(In<WideString>), "sql_text")                             \
    OP(GetString_2013, "{7D8D18F5-FB6D-4898-BA96-FE2F7B0DDB84}", WideString(In<WideString>, In<WideString>),                   \
       "sql_text server_name")                                                                                                  \
    OP(SaveDelta, "{035BF436-176B-459E-966F-EE4E356BB28B}",                                                                     \
       Integer(In<Repeated<Variant, 5>>, In<Repeated<WideString, 5>>, In<WideString>), KT_SAVEDELTA5_NAMES)                    \
    OP(SaveDelta_2013, "{CE633F8D-4847-49E0-A69D-66D78CBE4C57}",                                                                \
       Integer(In<Repeated<Variant, 5>>, In<Repeated<WideString, 5>>, In<WideString>, In<WideString>),                         \
       KT_SAVEDELTA5_NAMES " server_name")                                                                                      \
    OP(SaveDelta8, "{D75424BC-D8C6-4E0C-8413-5E42B868E35D}",                                                                    \
       Integer(In<Repeated<Variant, 8>>, In<Repeated<WideString, 8>>, In<WideString>), KT_SAVEDELTA8_NAMES)                    \
    OP(SaveDelta8_2013, "{F3D0AF21-491A-4C71-A096-81937D919F3A}",                                                               \
       Integer(In<Repeated<Variant, 8>>, In<Repeated<WideString, 8>>, In<WideString>, In<WideString>),                         \
       KT_SAVEDELTA8_NAMES " server_name")                                                                                      \
    OP(SaveDelta12, "{65F6ACEE-BA98-41FB-B96E-0C79614C4F1B}",                                                                   \
       Integer(In<Repeated<Variant, 12>>, In<Repeated<WideString, 12>>, In<WideString>), KT_SAVEDELTA12_NAMES)                 \
    OP(SaveDelta12_2013, "{90DF7AC5-521E-4EAE-BD06-2AD8588E927F}",                                                              \
       Integer(In<Repeated<Variant, 12>>, In<Repeated<WideString, 12>>, In<WideString>, In<WideString>),                       \
       KT_SAVEDELTA12_NAMES " server_name")                                                                                     \
    OP(GetMaxNumber, "{F4BD8ECC-232A-4FBE-8C29-53D6E72F932F}", Integer(In<WideString>, In<WideString>, In<Integer>),           \
       "table_info field_info number_count")                                                                                    \
    OP(GetMaxNumber_2013, "{6C23A442-45D8-458D-A496-47DB1EC5694A}",                                                             \
       Integer(In<WideString>, In<WideString>, In<Integer>, In<WideString>), "table_info field_info number_count server_name") \
    OP(GetMaxNumber_2013EP, "{ED1DDAD5-5B9A-4D33-80F2-2F629F1D57FB}",                                                           \
       Integer(In<Integer>, In<WideString>, In<WideString>, In<Integer>, In<WideString>),                                      \
       "enterprise_number table_info field_info number_count server_name")                                                     \
    OP(GetTime, "{36202956-D971-43DA-AA68-4A50C6818B7C}", DateTime(), "")                                                       \
    OP(GetUpdateInfo, "{EA0EE724-E7C1-4D13-B682-45943E37B01C}", Variant(), "")                                                  \
    OP(downloadsequence, "{D09BB144-EEEC-4699-A8EF-384E97D4732F}", void(In<WideString>, In<Integer>, Out<Binary>, Out<Int64>), \
       "filename sequence filedata filesize")                                                                                  \
    OP(uploadchunk, "{D13FEE05-E2D5-4FF7-A65B-93E4F2D7EB2F}", void(In<Boolean>, In<WideString>, In<Binary>),                   \
       "isfirst filename filedata")                                                                                             \
    OP(SetCompanyAddress, "{BFCDAFAB-0466-4FDF-8195-2C62FDE36B1B}", Integer(In<WideString>, In<WideString>, In<WideString>),   \
       KT_COMPANY_NAMES)                                                                                                        \
    OP(SetCompanyAddress3, "{37FE9F0B-1AED-4840-A0AB-3543BC84D202}",                                                            \
       Integer(In<WideString>, In<WideString>, In<WideString>, Out<Integer>), KT_COMPANY_NAMES " f_update_cm")                 \
    OP(SetCompanyAddress4, "{8C12BA01-0FA0-47AA-8A2A-738593FB4419}",                                                            \
       Integer(In<WideString>, In<WideString>, In<WideString>, Out<Integer>, Out<DateTime>),                                   \
       KT_COMPANY_NAMES " f_update_cm web_update_datetime")                                                                     \
    OP(GetCompanyAddress, "{AEE0D5C1-1B0B-4AE2-B6DA-7912D16D00C0}", WideString(In<WideString>, In<WideString>, In<WideString>), \
       KT_COMPANY_NAMES)                                                                                                        \
    OP(UpdateCompanyInfo, "{A04ACC11-0125-409D-9C18-157B003E30CB}",                                                             \
       Integer(In<WideString>, In<WideString>, In<WideString>, In<WideString>), KT_COMPANY_NAMES " info_string")               \
    /* Added after the operations above: which SQL dialect the server's database speaks (SqlDialect). */                      \
    OP(GetSqlDialect, "{C679B97E-48B0-48C8-B35C-7267B311C87D}", Integer(), "")

// KT_CONTRACT_METHOD turns each entry into a method. As the overrides in RecordingVIDuvazir show,
// In<WideString> becomes const QString &, In<Integer> becomes const qint32 &, Out<T> becomes a
// non-const reference and Repeated<T, N> becomes a std::array of N.
class IVIDuvazir {
public:
    // Virtual, so the std::unique_ptr<IVIDuvazir> a factory returns destroys the whole
    // implementation object.
    virtual ~IVIDuvazir() = default;
    KT_VIDUVAZIR_OPERATIONS(KT_CONTRACT_METHOD)
};

namespace viduvazir {
using Interface = IVIDuvazir;
// Binds this namespace to the service name "VIDuvazir" through kVIDuvazirService.
inline constexpr const char *kService = kVIDuvazirService;
// Expands the list into per-operation types, the Proxy aliased below as VIDuvazirProxy, and the
// declarations of makeService and operations that viduvazir.cpp defines with KT_CONTRACT_SERVICE.
KT_CONTRACT_OPERATION_TYPES(KT_VIDUVAZIR_OPERATIONS)
KT_CONTRACT_PROXY(KT_VIDUVAZIR_OPERATIONS)
KT_CONTRACT_SERVICE_DECLARATIONS
} // namespace viduvazir

using VIDuvazirProxy = viduvazir::Proxy;

// The server side: a service that makes one implementation object per call
// (with the call's context) and dispatches the request to it.
using VIDuvazirFactory = std::function<std::unique_ptr<IVIDuvazir>(const rpc::CallContext &)>;
// The factory is moved into the service; a factory that captures references, as
// makeRecordingService does, must not outlive what they refer to.
std::shared_ptr<rpc::Service> makeVIDuvazirService(VIDuvazirFactory factory);

// The operations in interface order (operation number = index + 1).
const QList<rpc::OperationInfo> &viduvazirOperations();

} // namespace kt::contracts
