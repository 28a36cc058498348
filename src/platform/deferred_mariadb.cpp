// The MariaDB client functions our row reader calls; Qt's driver plugin loads
// the same library (by the same name) when a MariaDB connection opens.
#include "platform/library_on_demand.h"

#include <mysql.h>

namespace {
// dlopen of a name the process has already loaded returns the object already in memory, so these
// forwarders and Qt's driver plugin reach one copy of the client library.
constinit LibraryOnDemand mariadb("libmariadb.so.3");
}

// decltype(&name) takes the function type from the declaration in mysql.h, so each parameter list
// here must match the header exactly. The address is kept in a function-local static set on the
// first call. C++ makes that first initialisation thread-safe. If the lookup throws, the static
// stays unset and the next call tries again; it fails again with the open error that Open kept.
// After the first call, each MariaDB call costs one indirect call, and the prepared-statement
// functions below behave the same way.
FSC_FORWARD_ON_DEMAND(mariadb, unsigned int, mysql_errno, (MYSQL * mysql), (mysql))
FSC_FORWARD_ON_DEMAND(mariadb, const char *, mysql_error, (MYSQL * mysql), (mysql))
FSC_FORWARD_ON_DEMAND(mariadb, MYSQL_FIELD *, mysql_fetch_fields, (MYSQL_RES * result), (result))
FSC_FORWARD_ON_DEMAND(mariadb, unsigned long *, mysql_fetch_lengths, (MYSQL_RES * result), (result))
FSC_FORWARD_ON_DEMAND(mariadb, MYSQL_ROW, mysql_fetch_row, (MYSQL_RES * result), (result))
FSC_FORWARD_ON_DEMAND(mariadb, unsigned int, mysql_field_count, (MYSQL * mysql), (mysql))
FSC_FORWARD_ON_DEMAND(mariadb, void, mysql_free_result, (MYSQL_RES * result), (result))
FSC_FORWARD_ON_DEMAND(mariadb, int, mysql_next_result, (MYSQL * mysql), (mysql))
FSC_FORWARD_ON_DEMAND(mariadb, unsigned int, mysql_num_fields, (MYSQL_RES * result), (result))
FSC_FORWARD_ON_DEMAND(mariadb, int, mysql_real_query,
                      (MYSQL * mysql, const char *query, unsigned long length),
                      (mysql, query, length))
FSC_FORWARD_ON_DEMAND(mariadb, MYSQL_RES *, mysql_use_result, (MYSQL * mysql), (mysql))

// Prepared statements, for the statements with parameters.
FSC_FORWARD_ON_DEMAND(mariadb, MYSQL_STMT *, mysql_stmt_init, (MYSQL * mysql), (mysql))
FSC_FORWARD_ON_DEMAND(mariadb, int, mysql_stmt_prepare,
                      (MYSQL_STMT * statement, const char *query, unsigned long length),
                      (statement, query, length))
FSC_FORWARD_ON_DEMAND(mariadb, unsigned long, mysql_stmt_param_count, (MYSQL_STMT * statement),
                      (statement))
FSC_FORWARD_ON_DEMAND(mariadb, my_bool, mysql_stmt_bind_param,
                      (MYSQL_STMT * statement, MYSQL_BIND *binds), (statement, binds))
FSC_FORWARD_ON_DEMAND(mariadb, int, mysql_stmt_execute, (MYSQL_STMT * statement), (statement))
FSC_FORWARD_ON_DEMAND(mariadb, MYSQL_RES *, mysql_stmt_result_metadata, (MYSQL_STMT * statement),
                      (statement))
FSC_FORWARD_ON_DEMAND(mariadb, my_bool, mysql_stmt_bind_result,
                      (MYSQL_STMT * statement, MYSQL_BIND *binds), (statement, binds))
FSC_FORWARD_ON_DEMAND(mariadb, int, mysql_stmt_fetch, (MYSQL_STMT * statement), (statement))
FSC_FORWARD_ON_DEMAND(mariadb, int, mysql_stmt_fetch_column,
                      (MYSQL_STMT * statement, MYSQL_BIND *bind, unsigned int column,
                       unsigned long offset),
                      (statement, bind, column, offset))
FSC_FORWARD_ON_DEMAND(mariadb, my_bool, mysql_stmt_close, (MYSQL_STMT * statement), (statement))
FSC_FORWARD_ON_DEMAND(mariadb, const char *, mysql_stmt_error, (MYSQL_STMT * statement),
                      (statement))
