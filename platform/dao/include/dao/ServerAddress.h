#pragma once

#include <QString>

namespace dao {

// Whether a database name addresses a PostgreSQL server ("postgresql://..."
// or "postgres://...") rather than a database file.
bool isServerAddress(const QString &name);

// The name as it may be shown or written anywhere: a server address without
// its password, in the URI form ("postgresql://user:secret@host/db") as well
// as in libpq's key=value form ("host=... password=..."). Every other name
// comes back as it is.
QString shownDatabaseName(const QString &name);

// A message of the server's client library with every spelling of the
// address's password in it blotted out.
QString withoutPasswordOf(const QString &address, const QString &message);

} // namespace dao
