#pragma once

#include <QString>
#include <optional>

// Where a Firebird database name ("host:path", "host/port:path") points to
// a server; none for a local file, so that the embedded engine opens it.
struct FirebirdServerAddress
{
    QString Host;
    int Port = 3050;
};
std::optional<FirebirdServerAddress> FirebirdServerOf(const QString &databaseName);

// The Firebird client waits without end for a server that takes the
// connection and never answers. Before the client connects, the server is
// asked to greet us; one that does not answer within the time fails with a
// ConnectError. Refused connections pass, for the client to report in its
// own words.
void RequireFirebirdServerAnswer(const FirebirdServerAddress &address, int timeoutSeconds);
